/*
 * Passes a fader knob's mouse input on as signals and supplies the arithmetic for a drag:
 * calFaderPosition turns mouse travel into a position clamped to kTop..kBottom, and setFaderValue
 * turns a position into its dB text. Positions grow downwards with the mouse, so a larger one
 * never means a higher level.
 */
#include "fader.h"

#include <QMouseEvent>

namespace {

// Minus infinity; the store sends this exact text (trailing blank included)
// as -127.
const char kInfinity[] = "infinity ";
const char kDbSuffix[] = " dB";

// Level in dB of every position 144..244; 245 and anything outside is
// minus infinity.
const signed char kFaderDb[fader::kBottom - fader::kTop] = {
    6,   6,   5,   5,   4,   4,   3,   3,   2,   2,   1,   1,              // 144..155
    0,   0,   0,                                                          // 156..158
    -1,  -1,  -2,  -2,  -3,  -3,  -4,  -4,  -5,  -5,  -6,  -6,            // 159..170
    -7,  -7,  -8,  -8,  -9,  -9,  -10, -10, -11, -11,                     // 171..180
    -12, -13, -13, -14, -15, -15, -16, -17, -17, -18,                     // 181..190
    -19, -19, -20, -21, -21, -22, -23, -23, -24, -24,                     // 191..200
    -25, -26, -26, -27, -28, -28, -29, -29,                               // 201..208
    -30, -31, -32, -33, -34, -35, -36, -37, -38, -39, -40, -41,           // 209..220
    -43, -44, -45, -46, -48, -49, -50, -51, -53, -54, -55, -56, -58, -59, -60, // 221..235
    -64, -68, -72, -76, -80, -84, -88, -92, -96,                          // 236..244
};
// The limits set the array's size, so without this check a larger kBottom would silently add zero
// entries, which read as 0 dB.
static_assert(sizeof(kFaderDb) == 101, "one entry per position 144..244");

} // namespace

fader::fader(QWidget *parent)
    : QLabel(parent)
{
}

void fader::mousePressEvent(QMouseEvent *ev)
{
    // Qt's event object lives only until the handler returns, so connected slots must run
    // directly, not queued.
    emit Faderknob_Pressed(ev);
}

void fader::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt delivers the first click as an ordinary press, so Faderknob_Pressed has already been
    // emitted by now.
    emit Faderknob_DoubleClicked();
}

void fader::mouseMoveEvent(QMouseEvent *ev)
{
    emit Faderknob_Moved(ev);
}

// Adds the whole travel since pressY to *position, so *position must hold the value that belongs
// to pressY; repeating a call with the same pressY adds the distance again. For example, pressY
// 65526 (-10) and nowY 5 give a step of 15.
void fader::calFaderPosition(unsigned short *position, unsigned short pressY, unsigned short nowY)
{
    // Signed 16-bit difference: screens above the main one have negative y,
    // which arrives here wrapped.
    const short step = static_cast<short>(static_cast<unsigned short>(nowY - pressY));
    const int sum = static_cast<int>(*position) + step;
    if (sum < kTop)
        *position = kTop;
    else if (sum > kBottom)
        *position = kBottom;
    else
        *position = static_cast<unsigned short>(sum);
}

void fader::setFaderPosition(fader *knob, int x, int y)
{
    knob->setGeometry(x, y, kWidth, kHeight);
}

// The label gets the unit but the returned text does not: position 156 shows "0 dB" and returns
// "0". Minus infinity is shown and returned without a unit.
QString fader::setFaderValue(QLabel *display, int position)
{
    QString text;
    if (position >= kTop && position < kBottom)
        text = QString::number(kFaderDb[position - kTop]);
    else
        text = QString::fromLatin1(kInfinity);

    if (text == QLatin1String(kInfinity))
        display->setText(text);
    else
        display->setText(text + QLatin1String(kDbSuffix));
    return text;
}
