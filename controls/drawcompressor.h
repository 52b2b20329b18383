// Compressor curve of the editor: the selected channel's static transfer
// curve, drawn from the threshold and ratio steps the compressor knobs leave
// in the statics below. Each paint also reports the colour state, which the
// main window uses for the gain-reduction meter's picture.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QPaintEvent;

class DrawCompressor : public QLabel
{
    Q_OBJECT

public:
    explicit DrawCompressor(QWidget *parent = nullptr);

    void drawCompGraph();

    // Threshold step 0..32 ("-32".."0") and ratio step 0..14
    // ("1.0:1".."inf:1"), written by the compressor knobs.
    static unsigned char cThreshold;
    static unsigned char cRatio;

    static constexpr int kThresholdSteps = 33;
    static constexpr int kRatioSteps = 15;

    static const QColor kColorActive;
    static const QColor kColorInactive;
    static const QColor kColorNone;

signals:
    void sig_changeColorComp(QString status);

protected:
    void paintEvent(QPaintEvent *ev) override;
};
