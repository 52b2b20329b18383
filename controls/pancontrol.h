// Pan knob: a small picture label sliding sideways in its strip. It hands
// its mouse input on as signals; the controller does the pan scale.
#pragma once

#include <QLabel>
#include <QString>

class QMouseEvent;

class PanControl : public QLabel
{
    Q_OBJECT

public:
    explicit PanControl(QWidget *parent = nullptr);

    // Applies one pointer step (nowX - pressX) to *position; a leftward
    // step larger than the position is dropped, not clamped.
    void calPanPosition(unsigned short *position, unsigned short pressX, unsigned short nowX);
    // Places knob (not this object) at x, y with the knob's fixed size.
    void setPanPosition(PanControl *knob, int x, int y);
    void setPanValue(QLabel *display, QString text);

    static constexpr int kY = 128;
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 12;

signals:
    void panknob_Pressed(QMouseEvent *ev);
    void panknob_Moved(QMouseEvent *ev);
    void panknob_Released();
    void panknob_DoubleClicked();

protected:
    void mousePressEvent(QMouseEvent *ev) override;
    void mouseReleaseEvent(QMouseEvent *ev) override;
    void mouseDoubleClickEvent(QMouseEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
};
