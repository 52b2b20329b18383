#include "pancontrol.h"

#include <QMouseEvent>

PanControl::PanControl(QWidget *parent)
    : QLabel(parent)
{
}

void PanControl::mousePressEvent(QMouseEvent *ev)
{
    emit panknob_Pressed(ev);
}

void PanControl::mouseReleaseEvent(QMouseEvent *)
{
    emit panknob_Released();
}

void PanControl::mouseDoubleClickEvent(QMouseEvent *)
{
    emit panknob_DoubleClicked();
}

void PanControl::mouseMoveEvent(QMouseEvent *ev)
{
    emit panknob_Moved(ev);
}

void PanControl::calPanPosition(unsigned short *position, unsigned short pressX, unsigned short nowX)
{
    // Signed 16-bit difference, as for the fader: a drag across x = 0 (a
    // screen left of the main one) arrives wrapped and must not read as a
    // jump of tens of thousands of pixels.
    const short step = static_cast<short>(static_cast<unsigned short>(nowX - pressX));
    if (step >= 0) {
        *position = static_cast<unsigned short>(*position + step);
        return;
    }
    const int left = -static_cast<int>(step);
    if (left <= *position)
        *position = static_cast<unsigned short>(*position - left);
    // Otherwise the step would pass 0 and is dropped: the knob stays put.
}

void PanControl::setPanPosition(PanControl *knob, int x, int y)
{
    knob->setGeometry(x, y, kWidth, kHeight);
}

void PanControl::setPanValue(QLabel *display, QString text)
{
    display->setText(text);
}
