/*
 * Turns vertical mouse drags on the EQ and compressor knobs into positions from 0 to 127, then
 * shows, stores and records them. One Knob entry per parameter bundles its picture, display, store
 * and record functions, and shared press, rotate, double-click, copy and load steps work on any
 * entry. A press fetches the selected strip's stored position; each move shifts it, redraws, and
 * writes the store and the channel record. The drag state is static, and redrawing goes to
 * knobLabel and displayLabel, so these must point at the moved knob's widgets beforehand.
 */
#include "dialcontrol.h"

#include <QMouseEvent>

#include "channelcontrol.h"
#include "datamanager.h"
#include "drawcompressor.h"
#include "draweq.h"

// Shared by all knob objects, so only one drag can run at a time. firstPress_y is the y the next
// move is measured from, which after the first move is no longer the y of the press.
short DialControl::iKnobValue = 0;
short DialControl::firstPress_y = 0;
// Despite the name, true means a gain knob may be dragged: pressing a gain knob sets it and a
// double-click clears it.
bool DialControl::throughDoubleClick = false;

namespace {

// The order here is the frame number, 0 for the lowest positions up to 20, and the three frame
// tables below depend on it. Adding or moving a picture means changing them too.
const char *const kFrameFiles[DialControl::kFrames] = {
    ":/Resource/track/knob_s/knob-s_700.png",  ":/Resource/track/knob_s/knob-s_730.png",
    ":/Resource/track/knob_s/knob-s_800.png",  ":/Resource/track/knob_s/knob-s_830.png",
    ":/Resource/track/knob_s/knob-s_900.png",  ":/Resource/track/knob_s/knob-s_930.png",
    ":/Resource/track/knob_s/knob-s_1000.png", ":/Resource/track/knob_s/knob-s_1030.png",
    ":/Resource/track/knob_s/knob-s_1100.png", ":/Resource/track/knob_s/knob-s_1130.png",
    ":/Resource/track/knob_s/knob-s_1200.png", ":/Resource/track/knob_s/knob-s_1230.png",
    ":/Resource/track/knob_s/knob-s_1300.png", ":/Resource/track/knob_s/knob-s_1330.png",
    ":/Resource/track/knob_s/knob-s_1400.png", ":/Resource/track/knob_s/knob-s_1430.png",
    ":/Resource/track/knob_s/knob-s_1500.png", ":/Resource/track/knob_s/knob-s_1530.png",
    ":/Resource/track/knob_s/knob-s_1600.png", ":/Resource/track/knob_s/knob-s_1630.png",
    ":/Resource/track/knob_s/knob-s_1700.png",
};

// Last position of each frame of the common knob picture; the bands at both
// ends and around the quarter marks are wider.
const short kFrameUpperBound[DialControl::kFrames] = {
    10, 15, 20, 25, 30, 35, 40, 50, 55, 60, 65, 70, 75, 80, 90, 95, 100, 105, 110, 115, 127,
};

// The Q and ratio knobs turn their pointer per scale step.
const int kQFrames[7] = {0, 3, 7, 10, 14, 17, 20};
// Indexed by position / 6, in step with kRatioTexts: position 40 gives step 6, which is frame 8
// and the text 2.5:1.
const int kRatioFrames[15] = {0, 1, 2, 4, 5, 7, 8, 9, 11, 12, 14, 15, 16, 18, 19};

// Indexed by position / 18, in step with kQFrames.
const char *const kQTexts[7] = {"0.25", "0.50", "1.00", "2.00", "4.00", "8.00", "16.00"};

const char *const kRatioTexts[15] = {
    "1.0:1", "1.1:1", "1.3:1", "1.5:1", "1.7:1", "2.0:1", "2.5:1", "3.0:1",
    "3.5:1", "4.0:1", "5.0:1", "6.0:1", "8.0:1", "16.0:1", "inf:1",
};

// The EQ frequency list; the unit's frequency step is the entry index.
const char *const kFreqTexts[64] = {
    "32",   "40",   "50",   "60",   "70",    "80",    "90",    "100",
    "125",  "150",  "175",  "200",  "225",   "250",   "300",   "350",
    "400",  "450",  "500",  "600",  "700",   "800",   "850",   "900",
    "950",  "1.0k", "1.1k", "1.2k", "1.3k",  "1.4k",  "1.5k",  "1.6k",
    "1.7k", "1.8k", "1.9k", "2.0k", "2.2k",  "2.4k",  "2.6k",  "2.8k",
    "3.0k", "3.2k", "3.4k", "3.6k", "3.8k",  "4.0k",  "4.5k",  "5.0k",
    "5.5k", "6.0k", "6.5k", "7.0k", "7.5k",  "8.0k",  "9.0k",  "10.0k",
    "11.0k", "12.0k", "13.0k", "14.0k", "15.0k", "16.0k", "17.0k", "18.0k",
};
// The high band uses the upper half of the list: its step 0 is entry 32, 1.7k, and its step 31 is
// entry 63, 18.0k.
const int kHighBandFirstEntry = 32;

// First position of threshold steps 1..32; the step boundaries are the ones
// the store uses for the unit's threshold.
const short tThresold[32] = {
    4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 43,  47,  50,  54,  58,  62,
    65, 69, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124,
};
const short tCompGain[20] = {6,  12, 18, 24, 30, 36, 42, 48, 54, 60,
                             66, 72, 78, 84, 90, 96, 102, 108, 114, 120};

// These codes tell the shared conversions which DrawEq value to write. The gain conversion writes
// for 0 to 3, but the Q and mid-frequency conversions write only for 2 and 3, so there 0 or 1
// converts without touching the graph.
const unsigned char kCodeLow = 0;
const unsigned char kCodeHigh = 1;
const unsigned char kCodeLowMid = 2;
const unsigned char kCodeHighMid = 3;
const unsigned char kCodeNone = 255;

// Compared with the result of exChangeToMonoOdd: this text means the key is no pair, so there are
// no odd and even keys to copy to.
const char kNotStereo[] = "NotStereo";
// The exChangeToChParam result that means no channel; it must be ruled out before a record is
// written.
const unsigned char kNoChannel = 255;

// Needed before the divisions below: a negative position such as -40 would give step -40 / 18 = -2
// and read in front of the table.
short nonNegative(short position)
{
    return position < 0 ? 0 : position;
}

// Caps only the upper end, so callers remove negative values first. Position 127 gives 127 / 18 =
// 7, which is brought back to 6, the last Q entry.
int limited(int value, int last)
{
    return value > last ? last : value;
}

QString freqLabel(int entry)
{
    return QString::fromLatin1(kFreqTexts[limited(entry, 63)]);
}

void showText(QLabel *label, const QString &text)
{
    if (label)
        label->setText(text);
}

void showNumber(QLabel *label, int value)
{
    if (label)
        label->setNum(value);
}

} // namespace

// Everything the shared press, drag, copy and load steps need of one knob.
// display shows the value on a label (null allowed) and writes the graph
// static where the knob's display path does; store writes position and
// value for a track key, converting by the knob's stored-value path.
struct DialControl::Knob {
    // True for the four EQ gain knobs, whose drags depend on throughDoubleClick.
    bool gain;
    // A member function, because the pictures come from knobImage of the object it is called on;
    // the DialControl argument is the knob that gets redrawn.
    void (DialControl::*picture)(DialControl *, short);
    void (*display)(QLabel *, short);
    unsigned short (*get)(const QString &);
    void (*store)(const QString &, short);
    // Takes the channel and the raw position, not the converted value.
    void (*record)(unsigned char, unsigned char);
};

namespace {

using Knob = DialControl::Knob;

// The second conversion is made only for its write to the DrawEq value, so its result is dropped.
void showGain(QLabel *label, short position, unsigned char code)
{
    showNumber(label, DialControl::calGainExchangeValue(position, kCodeNone));
    DialControl::calGainExchangeValue(position, code);
}

// In the four gain entries the store function passes the band's own code as well, so storing or
// copying a gain also writes the DrawEq value.
const Knob kHighGain = {
    true, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { showGain(l, p, kCodeHigh); },
    [](const QString &k) -> unsigned short { return dm.getEqHighGainPosition(k); },
    [](const QString &k, short p) { dm.notifyEqHighGain(k, p, DialControl::calGainExchangeValue(p, kCodeHigh)); },
    &ChannelControl::setEqParamHighGain,
};
const Knob kHighMidGain = {
    true, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { showGain(l, p, kCodeHighMid); },
    [](const QString &k) -> unsigned short { return dm.getEqHighMidGainPosition(k); },
    [](const QString &k, short p) { dm.notifyEqHighMidGain(k, p, DialControl::calGainExchangeValue(p, kCodeHighMid)); },
    &ChannelControl::setEqParamHighMidGain,
};
const Knob kLowMidGain = {
    true, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { showGain(l, p, kCodeLowMid); },
    [](const QString &k) -> unsigned short { return dm.getEqLowMidGainPosition(k); },
    [](const QString &k, short p) { dm.notifyEqLowMidGain(k, p, DialControl::calGainExchangeValue(p, kCodeLowMid)); },
    &ChannelControl::setEqParamLowMidGain,
};
const Knob kLowGain = {
    true, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { showGain(l, p, kCodeLow); },
    [](const QString &k) -> unsigned short { return dm.getEqLowGainPosition(k); },
    [](const QString &k, short p) { dm.notifyEqLowGain(k, p, DialControl::calGainExchangeValue(p, kCodeLow)); },
    &ChannelControl::setEqParamLowGain,
};

// The Q texts that go to the store use the codes that write no static
// (0 and 1); the displays use the mid codes.
const Knob kHighMidQ = {
    false, &DialControl::setDialEncImage_Q,
    [](QLabel *l, short p) { DialControl::setQEncValue(l, p, kCodeHighMid); },
    [](const QString &k) -> unsigned short { return dm.getEqHighMidQPosition(k); },
    [](const QString &k, short p) { dm.notifyEqHighMidQPosition(k, p, DialControl::calQExchangeValue(p, kCodeHigh)); },
    &ChannelControl::setEqParamHighMidQ,
};
const Knob kLowMidQ = {
    false, &DialControl::setDialEncImage_Q,
    [](QLabel *l, short p) { DialControl::setQEncValue(l, p, kCodeLowMid); },
    [](const QString &k) -> unsigned short { return dm.getEqLowMidQPosition(k); },
    [](const QString &k, short p) { dm.notifyEqLowMidQPosition(k, p, DialControl::calQExchangeValue(p, kCodeLow)); },
    &ChannelControl::setEqParamLowMidQ,
};

// The high and low frequency conversions take no band code and write their DrawEq value on each
// call, copies between tracks included.
const Knob kHighFreq = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setHighFreqEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getEqHighFreqPosition(k); },
    [](const QString &k, short p) { dm.notifyEqHighFreq(k, p, DialControl::calHighFreqExchangeValue(p)); },
    &ChannelControl::setEqParamHighFreq,
};
// The display passes the mid code and sets the graph value, while the store function passes a code
// the mid conversion ignores, so a copy between tracks leaves the graph value alone.
const Knob kHighMidFreq = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setMidFreqEncValue(l, p, kCodeHighMid); },
    [](const QString &k) -> unsigned short { return dm.getEqHighMidFreqPosition(k); },
    [](const QString &k, short p) { dm.notifyEqHighMidFreq(k, p, DialControl::calMidFreqExchangeValue(p, kCodeHigh)); },
    &ChannelControl::setEqParamHighMidFreq,
};
const Knob kLowMidFreq = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setMidFreqEncValue(l, p, kCodeLowMid); },
    [](const QString &k) -> unsigned short { return dm.getEqLowMidFreqPosition(k); },
    [](const QString &k, short p) { dm.notifyEqLowMidFreq(k, p, DialControl::calMidFreqExchangeValue(p, kCodeLow)); },
    &ChannelControl::setEqParamLowMidFreq,
};
const Knob kLowFreq = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setLowFreqEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getEqLowFreqPosition(k); },
    [](const QString &k, short p) { dm.notifyEqLowFreq(k, p, DialControl::calLowFreqExchangeValue(p)); },
    &ChannelControl::setEqParamLowFreq,
};

// Threshold and ratio conversions write their DrawCompressor value on each call, whether showing,
// storing or copying.
const Knob kCompThreshold = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setCompThresholdEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getCompThresholdPosition(k); },
    [](const QString &k, short p) { dm.notifyCompThreshold(k, p, DialControl::calCompThresholdExchangeValue(p)); },
    &ChannelControl::setCompParamThreshold,
};
const Knob kCompRatio = {
    false, &DialControl::setDialEncImage_Ratio,
    [](QLabel *l, short p) { DialControl::setCompRatioEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getCompRatioPosition(k); },
    [](const QString &k, short p) { dm.notifyCompRatio(k, p, DialControl::calCompRatioExchangeValue(p)); },
    &ChannelControl::setCompParamRatio,
};
// The gain, attack and release conversions write no graph value; their display function changes
// only the label.
const Knob kCompGain = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setCompGainEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getCompGainPosition(k); },
    [](const QString &k, short p) { dm.notifyCompGain(k, p, DialControl::calCompGainExchangeValue(p)); },
    &ChannelControl::setCompParamGain,
};
const Knob kCompAttack = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setCompAttackEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getCompAttackPosition(k); },
    [](const QString &k, short p) { dm.notifyCompAttack(k, p, DialControl::calCompAttackExchangeValue(p)); },
    &ChannelControl::setCompParamAttack,
};
const Knob kCompRelease = {
    false, &DialControl::setDialEncImage,
    [](QLabel *l, short p) { DialControl::setCompReleaseEncValue(l, p); },
    [](const QString &k) -> unsigned short { return dm.getCompReleasePosition(k); },
    [](const QString &k, short p) { dm.notifyCompRelease(k, p, DialControl::calCompReleaseExchangeValue(p)); },
    &ChannelControl::setCompParamRelease,
};

} // namespace

// Both widget pointers start as null. The shared steps accept that: picture and label are skipped,
// while graph values, store and record are still written.
DialControl::DialControl(QWidget *parent)
    : QLabel(parent)
    , knobLabel(nullptr)
    , displayLabel(nullptr)
{
    // Appending in table order makes the index in knobImage equal to the frame number.
    for (const char *file : kFrameFiles)
        knobImage.append(QPixmap(QString::fromLatin1(file)));
}

// The signal hands on Qt's own event, which is valid only while this handler runs, so slots must
// be connected directly and must not keep the pointer.
void DialControl::mousePressEvent(QMouseEvent *ev)
{
    emit dialknob_Pressed(ev);
}

// Qt sends this instead of a second press, so dialknob_Pressed is not emitted for the second click
// of a double-click.
void DialControl::mouseDoubleClickEvent(QMouseEvent *)
{
    emit dialknob_DoubleClicked();
}

// Unless mouse tracking is switched on, Qt sends moves only while a button is held.
void DialControl::mouseMoveEvent(QMouseEvent *ev)
{
    emit dialknob_Moved(ev);
}

// --- pictures --------------------------------------------------------------

void DialControl::setDialEncImage(DialControl *knob, short position)
{
    if (!knob)
        return;
    if (position <= kMaxPosition) {
        int frame = 0;
        // Stops at the first frame whose bound is not below the position: 64 passes 60 at index 9
        // and stops at index 10, whose bound is 65. A negative position stays at frame 0.
        while (frame < kFrames - 1 && position > kFrameUpperBound[frame])
            ++frame;
        knob->setPixmap(knobImage.value(frame));
    }
    // Above 127 (a hand-edited file) the knob keeps its picture.
    knob->setFixedSize(kKnobSize, kKnobSize);
}

void DialControl::setDialEncImage_Q(DialControl *knob, short position)
{
    if (!knob)
        return;
    // Must use the same division as calQExchangeValue, or the picture and the text would disagree.
    // Positions 108 to 127 all give step 6.
    const int step = limited(nonNegative(position) / 18, 6);
    knob->setPixmap(knobImage.value(kQFrames[step]));
    knob->setFixedSize(kKnobSize, kKnobSize);
}

void DialControl::setDialEncImage_Ratio(DialControl *knob, short position)
{
    if (!knob)
        return;
    // Must match the division in calCompRatioExchangeValue. The last step, 14, covers positions 84
    // to 127.
    const int step = limited(nonNegative(position) / 6, 14);
    knob->setPixmap(knobImage.value(kRatioFrames[step]));
    knob->setFixedSize(kKnobSize, kKnobSize);
}

// Adds a - b to the position and keeps it within 0 and kMaxPosition. rotateKnob passes the old y
// as a and the new y as b; since y grows downwards, a move from 100 up to 90 adds 10. It serves
// all knobs, not just the gains.
void DialControl::calGainEncValue(short *position, short a, short b)
{
    if (!position)
        return;
    short value = static_cast<short>(*position + a - b);
    if (value < 0)
        value = 0;
    if (value >= kMaxPosition)
        value = kMaxPosition;
    *position = value;
}

// --- EQ gain and Q ---------------------------------------------------------

short DialControl::calGainExchangeValue(short position, unsigned char code)
{
    // floor((position - 61) / 5): 0..5 give -12, 61..65 give 0 dB.
    const int offset = position - 61;
    // Integer division rounds toward zero, so the negative half needs its own form to round down:
    // position 60 has offset -1 and gives -((1 + 4) / 5) = -1, where -1 / 5 would give 0.
    int gain = offset >= 0 ? offset / 5 : -((-offset + 4) / 5);
    // A position above the range counts as 0 dB instead of being clamped to +12.
    if (position > kMaxPosition)
        gain = 0;
    // Position 0 works out at -13 and position 127 at 13, so both limits are really reached.
    if (gain < -12)
        gain = -12;
    if (gain > 12)
        gain = 12;
    // Comes after the clamps, so the graph gets the same -12 to 12 as the label and the store.
    switch (code) {
    case kCodeLow:
        DrawEq::cLowGain = static_cast<signed char>(gain);
        break;
    case kCodeHigh:
        DrawEq::cHighGain = static_cast<signed char>(gain);
        break;
    case kCodeLowMid:
        DrawEq::cLowMidGain = static_cast<signed char>(gain);
        break;
    case kCodeHighMid:
        DrawEq::cHighMidGain = static_cast<signed char>(gain);
        break;
    default:
        break;
    }
    return static_cast<short>(gain);
}

// Changes the label only; kCodeNone keeps the graph values as they are.
void DialControl::setGainEncValue(QLabel *label, short position)
{
    showNumber(label, calGainExchangeValue(position, kCodeNone));
}

// Each step spans 18 positions: 64 gives step 3, the text 2.00. The graph receives the step from 0
// to 6, not the Q figure.
QString DialControl::calQExchangeValue(short position, unsigned char code)
{
    const int step = limited(nonNegative(position) / 18, 6);
    if (code == kCodeLowMid)
        DrawEq::cLowMidQ = static_cast<unsigned char>(step);
    else if (code == kCodeHighMid)
        DrawEq::cHighMidQ = static_cast<unsigned char>(step);
    return QString::fromLatin1(kQTexts[step]);
}

void DialControl::setQEncValue(QLabel *label, short position, unsigned char code)
{
    const QString text = calQExchangeValue(position, code);
    showText(label, text);
}

// --- EQ frequencies --------------------------------------------------------

QString DialControl::calLowFreqExchangeValue(short pos)
{
    // Four positions per step, covering the lower half of the list: 64 gives step 16, shown as
    // 400, and 127 gives step 31, shown as 1.6k.
    const int step = limited(nonNegative(pos) / 4, 31);
    DrawEq::cLowFreq = static_cast<unsigned char>(step);
    return freqLabel(step);
}

QString DialControl::calMidFreqExchangeValue(short pos, unsigned char band)
{
    // Two positions per step, covering the whole list: 64 gives step 32, shown as 1.7k, and 127
    // gives step 63, shown as 18.0k.
    const int step = limited(nonNegative(pos) / 2, 63);
    if (band == kCodeLowMid)
        DrawEq::cLowMidFreq = static_cast<unsigned char>(step);
    else if (band == kCodeHighMid)
        DrawEq::cHighMidFreq = static_cast<unsigned char>(step);
    return freqLabel(step);
}

QString DialControl::calHighFreqExchangeValue(short pos)
{
    // The graph value stays within 0 to 31; only the label adds the offset of the upper half.
    // Position 64 gives step 16 and entry 48, shown as 5.5k.
    const int step = limited(nonNegative(pos) / 4, 31);
    DrawEq::cHighFreq = static_cast<unsigned char>(step);
    return freqLabel(kHighBandFirstEntry + step);
}

void DialControl::setLowFreqEncValue(QLabel *display, short pos)
{
    const QString text = calLowFreqExchangeValue(pos);
    showText(display, text);
}

void DialControl::setMidFreqEncValue(QLabel *display, short pos, unsigned char band)
{
    const QString text = calMidFreqExchangeValue(pos, band);
    showText(display, text);
}

void DialControl::setHighFreqEncValue(QLabel *display, short pos)
{
    const QString text = calHighFreqExchangeValue(pos);
    showText(display, text);
}

// --- compressor ------------------------------------------------------------

QString DialControl::calCompThresholdExchangeValue(short position)
{
    // Kept when no table entry exceeds the position, which is the case from 124 on and gives the
    // text 0.
    int step = 32;
    for (int i = 0; i < 32; ++i) {
        // The index of the first larger entry is the number of boundaries already reached, which
        // relies on the table rising. Position 64 lies between 62 and 65, so the step is 16 and
        // the text -16.
        if (tThresold[i] > position) {
            step = i;
            break;
        }
    }
    DrawCompressor::cThreshold = static_cast<unsigned char>(step);
    return QString::number(step - 32);
}

QString DialControl::calCompRatioExchangeValue(short position)
{
    const int step = limited(nonNegative(position) / 6, 14);
    DrawCompressor::cRatio = static_cast<unsigned char>(step);
    return QString::fromLatin1(kRatioTexts[step]);
}

// Counts the breakpoints reached, giving 0 to 20: position 64 has reached 6 to 60, so the result
// is 10.
int DialControl::calCompGainExchangeValue(short position)
{
    int count = 0;
    for (short breakpoint : tCompGain) {
        if (breakpoint <= position)
            ++count;
    }
    return count;
}

// Position 0 gives 2 and 64 gives 130; from 99 on the result stays at 200.
int DialControl::calCompAttackExchangeValue(short position)
{
    // Kept in 16 bits like the position itself.
    const short ms = static_cast<short>(2 * position + 2);
    if (ms < 2)
        return 2;
    return ms > 200 ? 200 : ms;
}

// Position 0 gives 10 and 64 gives 650; from 99 on the result stays at 1000.
int DialControl::calCompReleaseExchangeValue(short position)
{
    const short ms = static_cast<short>(10 * position + 10);
    if (ms < 10)
        return 10;
    return ms > 1000 ? 1000 : ms;
}

void DialControl::setCompThresholdEncValue(QLabel *label, short position)
{
    const QString text = calCompThresholdExchangeValue(position);
    showText(label, text);
}

void DialControl::setCompRatioEncValue(QLabel *label, short position)
{
    const QString text = calCompRatioExchangeValue(position);
    showText(label, text);
}

void DialControl::setCompGainEncValue(QLabel *label, short position)
{
    showNumber(label, calCompGainExchangeValue(position));
}

void DialControl::setCompAttackEncValue(QLabel *label, short position)
{
    showNumber(label, calCompAttackExchangeValue(position));
}

void DialControl::setCompReleaseEncValue(QLabel *label, short position)
{
    showNumber(label, calCompReleaseExchangeValue(position));
}

// --- shared knob steps -----------------------------------------------------

void DialControl::pressKnob(const Knob &knob, QMouseEvent *ev)
{
    // Only gain knobs arm the flag; a press on another knob leaves it as it is.
    if (knob.gain)
        throughDoubleClick = true;
    // A null event counts as y 0 here, whereas rotateKnob ignores one.
    firstPress_y = static_cast<short>(ev ? ev->y() : 0);
    // Starts from the stored position of the selected key, so a value left by a drag on another
    // knob or strip is not carried over.
    iKnobValue = static_cast<short>(knob.get(ChannelControl::selectedCh));
}

void DialControl::rotateKnob(const Knob &knob, QMouseEvent *ev)
{
    // After a double-click the button may still be held; without this check a small move would
    // push the gain off the position just set.
    if (knob.gain && !throughDoubleClick)
        return;
    // Only a selected strip or pair has a record and keys to write.
    if (!ev || ChannelControl::exChangeToChParam(ChannelControl::selectedCh) == kNoChannel)
        return;
    const short y = static_cast<short>(ev->y());
    // Moving up raises the value; the origin follows the mouse, so travel
    // beyond either end is dropped and a reversal acts at once.
    calGainEncValue(&iKnobValue, firstPress_y, y);
    showKnob(knob, iKnobValue);
    // Must come after calGainEncValue, which needs the old y. From position 125, moving up 10
    // stops at 127, and moving down 3 then gives 124.
    firstPress_y = y;
    storeKnob(knob, iKnobValue);
}

void DialControl::doubleClickKnob(const Knob &knob)
{
    // Cleared before the channel check, so moves after a double-click are ignored even when
    // nothing is selected.
    throughDoubleClick = false;
    if (ChannelControl::exChangeToChParam(ChannelControl::selectedCh) == kNoChannel)
        return;
    iKnobValue = kGainDoubleClickPosition;
    showKnob(knob, iKnobValue);
    storeKnob(knob, iKnobValue);
}

// Copies the position and lets the store function convert it again for the target key. Knob
// picture, label and channel record are not touched.
void DialControl::copyKnob(const Knob &knob, const QString &src, const QString &dst)
{
    const short position = static_cast<short>(knob.get(src));
    knob.store(dst, position);
}

// Writes neither the store nor the channel record. iKnobValue also stays as it is, because the
// next press reads the store again.
void DialControl::loadKnob(const Knob &knob, const QString &track)
{
    showKnob(knob, static_cast<short>(knob.get(track)));
}

void DialControl::showKnob(const Knob &knob, short position)
{
    if (knobLabel)
        (this->*knob.picture)(knobLabel, position);
    // Called even when displayLabel is null, because the display function may also have a graph
    // value to set.
    knob.display(displayLabel, position);
}

void DialControl::storeKnob(const Knob &knob, short position)
{
    const QString selected = ChannelControl::selectedCh;
    // Must come before the copies below, which read the position back under the selected key; the
    // other way round they would spread the previous position.
    knob.store(selected, position);
    // A pair keeps the same position under both of its channel keys, which
    // a reload and an unlink read.
    const QString odd = ChannelControl::exChangeToMonoOdd(selected);
    if (odd != QLatin1String(kNotStereo)) {
        copyKnob(knob, selected, odd);
        copyKnob(knob, selected, ChannelControl::exChangeToMonoEven(selected));
    }
    // Callers have already ruled out kNoChannel. A dragged position is clamped to 0 to 127, so it
    // fits into unsigned char.
    knob.record(ChannelControl::exChangeToChParam(selected), static_cast<unsigned char>(position));
}

// --- per-knob operations ---------------------------------------------------

void DialControl::pressHighGainKnob(QMouseEvent *ev) { pressKnob(kHighGain, ev); }
// The Knob entry chooses the data but not the widgets: knobLabel and displayLabel must already be
// those of this knob, or another one is redrawn.
void DialControl::rotateHighGainKnob(QMouseEvent *ev) { rotateKnob(kHighGain, ev); }
// Only the four gain knobs have a double-click operation.
void DialControl::doubleClickHighGainKnob() { doubleClickKnob(kHighGain); }
void DialControl::updateEqHighGain(QString src, QString dst) { copyKnob(kHighGain, src, dst); }
void DialControl::loadEqHighGain(QString track) { loadKnob(kHighGain, track); }

void DialControl::pressHighMidGainKnob(QMouseEvent *ev) { pressKnob(kHighMidGain, ev); }
void DialControl::rotateHighMidGainKnob(QMouseEvent *ev) { rotateKnob(kHighMidGain, ev); }
void DialControl::doubleClickHighMidGainKnob() { doubleClickKnob(kHighMidGain); }
void DialControl::updateEqHighMidGain(QString src, QString dst) { copyKnob(kHighMidGain, src, dst); }
void DialControl::loadEqHighMidGain(QString track) { loadKnob(kHighMidGain, track); }

void DialControl::pressLowMidGainKnob(QMouseEvent *ev) { pressKnob(kLowMidGain, ev); }
void DialControl::rotateLowMidGainKnob(QMouseEvent *ev) { rotateKnob(kLowMidGain, ev); }
void DialControl::doubleClickLowMidGainKnob() { doubleClickKnob(kLowMidGain); }
void DialControl::updateEqLowMidGain(QString src, QString dst) { copyKnob(kLowMidGain, src, dst); }
void DialControl::loadEqLowMidGain(QString track) { loadKnob(kLowMidGain, track); }

void DialControl::pressLowGainKnob(QMouseEvent *ev) { pressKnob(kLowGain, ev); }
void DialControl::rotateLowGainKnob(QMouseEvent *ev) { rotateKnob(kLowGain, ev); }
void DialControl::doubleClickLowGainKnob() { doubleClickKnob(kLowGain); }
void DialControl::updateEqLowGain(QString src, QString dst) { copyKnob(kLowGain, src, dst); }
void DialControl::loadEqLowGain(QString track) { loadKnob(kLowGain, track); }

void DialControl::pressHighFreqKnob(QMouseEvent *ev) { pressKnob(kHighFreq, ev); }
// Frequency, Q and compressor moves do not check throughDoubleClick; they rely on the press only
// for the starting position and y.
void DialControl::rotateHighFreqKnob(QMouseEvent *ev) { rotateKnob(kHighFreq, ev); }
void DialControl::updateEqHighFreq(QString src, QString dst) { copyKnob(kHighFreq, src, dst); }
void DialControl::loadEqHighFreq(QString track) { loadKnob(kHighFreq, track); }

void DialControl::pressHighMidFreqKnob(QMouseEvent *ev) { pressKnob(kHighMidFreq, ev); }
void DialControl::rotateHighMidFreqKnob(QMouseEvent *ev) { rotateKnob(kHighMidFreq, ev); }
void DialControl::updateEqHighMidFreq(QString src, QString dst) { copyKnob(kHighMidFreq, src, dst); }
void DialControl::loadEqHighMidFreq(QString track) { loadKnob(kHighMidFreq, track); }

void DialControl::pressLowMidFreqKnob(QMouseEvent *ev) { pressKnob(kLowMidFreq, ev); }
void DialControl::rotateLowMidFreqKnob(QMouseEvent *ev) { rotateKnob(kLowMidFreq, ev); }
void DialControl::updateEqLowMidFreq(QString src, QString dst) { copyKnob(kLowMidFreq, src, dst); }
void DialControl::loadEqLowMidFreq(QString track) { loadKnob(kLowMidFreq, track); }

void DialControl::pressLowFreqKnob(QMouseEvent *ev) { pressKnob(kLowFreq, ev); }
void DialControl::rotateLowFreqKnob(QMouseEvent *ev) { rotateKnob(kLowFreq, ev); }
void DialControl::updateEqLowFreq(QString src, QString dst) { copyKnob(kLowFreq, src, dst); }
void DialControl::loadEqLowFreq(QString track) { loadKnob(kLowFreq, track); }

void DialControl::pressHighMidQKnob(QMouseEvent *ev) { pressKnob(kHighMidQ, ev); }
// The text changes once per 18 positions, so a short drag can alter the stored position with no
// visible change: 54 and 71 both show 2.00.
void DialControl::rotateHighMidQKnob(QMouseEvent *ev) { rotateKnob(kHighMidQ, ev); }
void DialControl::updateEqHighMidQ(QString src, QString dst) { copyKnob(kHighMidQ, src, dst); }
void DialControl::loadEqHighMidQ(QString track) { loadKnob(kHighMidQ, track); }

void DialControl::pressLowMidQKnob(QMouseEvent *ev) { pressKnob(kLowMidQ, ev); }
void DialControl::rotateLowMidQKnob(QMouseEvent *ev) { rotateKnob(kLowMidQ, ev); }
void DialControl::updateEqLowMidQ(QString src, QString dst) { copyKnob(kLowMidQ, src, dst); }
void DialControl::loadEqLowMidQ(QString track) { loadKnob(kLowMidQ, track); }

void DialControl::pressCompThresholdKnob(QMouseEvent *ev) { pressKnob(kCompThreshold, ev); }
void DialControl::rotateCompThresholdKnob(QMouseEvent *ev) { rotateKnob(kCompThreshold, ev); }
void DialControl::updateCompThreshold(QString src, QString dst) { copyKnob(kCompThreshold, src, dst); }
void DialControl::loadCompThreshold(QString track) { loadKnob(kCompThreshold, track); }

void DialControl::pressCompRatioKnob(QMouseEvent *ev) { pressKnob(kCompRatio, ev); }
void DialControl::rotateCompRatioKnob(QMouseEvent *ev) { rotateKnob(kCompRatio, ev); }
void DialControl::updateCompRatio(QString src, QString dst) { copyKnob(kCompRatio, src, dst); }
void DialControl::loadCompRatio(QString track) { loadKnob(kCompRatio, track); }

void DialControl::pressCompGainKnob(QMouseEvent *ev) { pressKnob(kCompGain, ev); }
void DialControl::rotateCompGainKnob(QMouseEvent *ev) { rotateKnob(kCompGain, ev); }
void DialControl::updateCompGain(QString src, QString dst) { copyKnob(kCompGain, src, dst); }
void DialControl::loadCompGain(QString track) { loadKnob(kCompGain, track); }

void DialControl::pressCompAttackKnob(QMouseEvent *ev) { pressKnob(kCompAttack, ev); }
void DialControl::rotateCompAttackKnob(QMouseEvent *ev) { rotateKnob(kCompAttack, ev); }
void DialControl::updateCompAttack(QString src, QString dst) { copyKnob(kCompAttack, src, dst); }
// The knob is restored from the stored position, not from the value: 99 and 127 both show 200, yet
// each brings the pointer back to its own place.
void DialControl::loadCompAttack(QString track) { loadKnob(kCompAttack, track); }

void DialControl::pressCompReleaseKnob(QMouseEvent *ev) { pressKnob(kCompRelease, ev); }
void DialControl::rotateCompReleaseKnob(QMouseEvent *ev) { rotateKnob(kCompRelease, ev); }
void DialControl::updateCompRelease(QString src, QString dst) { copyKnob(kCompRelease, src, dst); }
void DialControl::loadCompRelease(QString track) { loadKnob(kCompRelease, track); }

// --- low cut ---------------------------------------------------------------

void DialControl::setLowCutFilterStatus(bool on)
{
    DrawEq::bLowCutFilter = on;
    // The channel controller stores the flag under the selected key. A
    // reload reads the channel keys, so a pair's channels get it too.
    const QString selected = ChannelControl::selectedCh;
    const QString odd = ChannelControl::exChangeToMonoOdd(selected);
    // Only a pair is written here, under its two channel keys; for a single channel this method
    // changes nothing but the graph flag.
    if (odd != QLatin1String(kNotStereo)) {
        dm.notifyEqLowCutFilter(odd, on);
        dm.notifyEqLowCutFilter(ChannelControl::exChangeToMonoEven(selected), on);
    }
}

void DialControl::setLowCutFilterGain()
{
    // Set before the channel check, so the graph value drops to -12 even when no strip is
    // selected.
    DrawEq::cLowGain = -12;
    const QString selected = ChannelControl::selectedCh;
    if (ChannelControl::exChangeToChParam(selected) == kNoChannel)
        return;
    // Position and value must agree, because loading converts the position again: position 0 gives
    // -12 in calGainExchangeValue.
    dm.notifyEqLowGain(selected, 0, -12);
    // Same reset under a pair's channel keys, as a knob drag copies there.
    const QString odd = ChannelControl::exChangeToMonoOdd(selected);
    if (odd != QLatin1String(kNotStereo)) {
        dm.notifyEqLowGain(odd, 0, -12);
        dm.notifyEqLowGain(ChannelControl::exChangeToMonoEven(selected), 0, -12);
    }
    // Moves the knob and its label to the position just stored, so knobLabel and displayLabel must
    // be the low gain widgets at this point.
    loadEqLowGain(selected);
}

// Stores nothing: it redraws the knob and label from the stored low frequency and sets
// DrawEq::cLowFreq to match.
void DialControl::setLowCutFilterFreq()
{
    loadEqLowFreq(ChannelControl::selectedCh);
}
