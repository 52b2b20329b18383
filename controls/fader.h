// Fader cap: a picture label that hands its mouse input on as signals, plus
// the position arithmetic the channel controller uses for every strip.
#pragma once

#include <QLabel>
#include <QString>

class QMouseEvent;

class fader : public QLabel
{
    Q_OBJECT

public:
    explicit fader(QWidget *parent = nullptr);

    // Moves *position by the pointer step (nowY - pressY) and clamps it to
    // the fader's travel 144..245.
    void calFaderPosition(unsigned short *position, unsigned short pressY, unsigned short nowY);
    // Places knob (not this object) at x, y with the cap's fixed size.
    void setFaderPosition(fader *knob, int x, int y);
    // Shows the level of position on display and returns its value text.
    QString setFaderValue(QLabel *display, int position);

    // Top (+6 dB), 0 dB and bottom (minus infinity) of the travel.
    static constexpr int kTop = 144;
    static constexpr int kZeroDb = 157;
    static constexpr int kBottom = 245;
    static constexpr int kWidth = 20;
    static constexpr int kHeight = 30;

signals:
    void Faderknob_Pressed(QMouseEvent *ev);
    void Faderknob_Moved(QMouseEvent *ev);
    void Faderknob_DoubleClicked();

protected:
    // The events are handed on without calling QLabel, so the cap keeps the
    // mouse grab from press to release.
    void mousePressEvent(QMouseEvent *ev) override;
    void mouseDoubleClickEvent(QMouseEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
};
