// Line-out arrow: puts the arrow of a source index on an output's label.
#pragma once

#include <QWidget>

class QLabel;

class LineOut : public QWidget
{
    Q_OBJECT

public:
    explicit LineOut(QWidget *parent = nullptr);

    // index: 0 stereo bus left, 1 right, 2..9 computer playback 1..8; any
    // other index leaves the label's picture as it is.
    void setLineOut(QLabel *label, int index);
};
