/*
 * Scales 16-bit levels through two threshold tables into pixel offsets and resizes the labels
 * whose pointers come in with the meter records. Level bars stand on a fixed bottom row and keep
 * their last offset in meterDot; the gain-reduction bar hangs from a fixed top row and keeps its
 * height in grBarHeight. Both follow a growing value at once and a shrinking one by a step per
 * call, so the rate of calls sets how fast they fall. Falling level bars are reached through
 * lastLevelMeter, the copy taken at the end of the previous call.
 */
#include "drawlevelmeter.h"

#include <QRect>

namespace {

// Levels of -60 dB .. 0 dB in 1 dB steps (32768 = 0 dB full scale).
const unsigned short lvlMtrConverter[61] = {
    32,    36,    41,    46,    51,    58,    65,    73,    82,    92,    103,   116,
    130,   146,   164,   184,   206,   231,   260,   292,   327,   367,   412,   462,
    519,   582,   653,   733,   823,   923,   1036,  1162,  1304,  1463,  1642,  1842,
    2067,  2319,  2602,  2920,  3276,  3676,  4125,  4628,  5193,  5827,  6538,  7335,
    8230,  9235,  10362, 11626, 13045, 14636, 16422, 18426, 20675, 23197, 26028, 29204,
    32768,
};

// Offset of the bar's top row below row 154 for each threshold above; two
// pixels per dB, nothing below -53 dB.
const unsigned char lvlMtrDot[61] = {
    106, 106, 106, 106, 106, 106, 106, 106, 104, 102, 100, 98, 96, 94, 92, 90,
    88,  86,  84,  82,  80,  78,  76,  74,  72,  70,  68,  66, 64, 62, 60, 58,
    56,  54,  52,  50,  48,  46,  44,  42,  40,  38,  36,  34, 32, 30, 28, 26,
    24,  22,  20,  18,  16,  14,  12,  10,  8,   6,   4,   2,  0,
};

// Gains of -24 dB .. 0 dB; the bar hangs 63 - dot pixels from its top row.
const unsigned short grMtrConverter[25] = {
    2067,  2319,  2602,  2920,  3276,  3676,  4125,  4628,  5193,
    5827,  6538,  7335,  8230,  9235,  10362, 11626, 13045, 14636,
    16422, 18426, 20675, 23197, 26028, 29204, 32768,
};
const unsigned char grMtrDot[25] = {
    0,  3,  6,  8,  11, 14, 16, 19, 22, 24, 27, 30, 32,
    35, 38, 40, 43, 46, 48, 51, 54, 56, 59, 61, 62,
};

struct BarColumns {
    int left;
    int right;
};

// Columns of record i's bar in its strip; records repeat per pair of inputs.
BarColumns barColumns(int record)
{
    // The bus records must be caught before the modulo: 32 % 4 is 0 and would land in the columns
    // of a mono bar.
    if (record == 32)
        return {43, 48};
    if (record == 33)
        return {51, 56};
    switch (record % 4) {
    case 0:
        return {37, 42};
    case 1:
        return {96, 101};
    case 2:
        return {63, 68};
    default:
        return {75, 80};
    }
}

bool hasTwin(int record)
{
    return record < 32;
}

void setBarRows(QLabel *bar, int record, int dot)
{
    if (!bar)
        return;
    const BarColumns c = barColumns(record);
    // Both corners belong to the rectangle, so dot 106 leaves one row (260..260) and dot 0 gives
    // 107 rows.
    bar->setGeometry(QRect(QPoint(c.left, DrawLevelMeter::kBarTopRow + dot),
                           QPoint(c.right, DrawLevelMeter::kBarBottomRow)));
}

void lightPeak(levelMeter &m)
{
    if (m.peak)
        m.peak->show();
    // m refers to the caller's record, so the hold restarts there even when there is no peak
    // label.
    m.hold = 2;
}

// Moves a bar's top row down, keeping its columns and bottom row.
void lowerTop(QLabel *bar, int rows)
{
    if (!bar)
        return;
    const QRect g = bar->geometry();
    bar->setGeometry(QRect(QPoint(g.left(), g.top() + rows), QPoint(g.right(), g.bottom())));
}

} // namespace

DrawLevelMeter::DrawLevelMeter(QWidget *parent)
    : QLabel(parent)
    , grBarHeight(0)
{
    // Starting at the lowest offset means no dot can exceed meterDot on the first call, so the
    // falling branch is not entered before copyLevelMeter has filled in the label pointers.
    for (int i = 0; i < kLevelBars; ++i) {
        meterDot[i] = kEmptyDot;
        lastLevelMeter[i] = levelMeter{nullptr, nullptr, 0, 0, 0};
    }
}

// The first threshold above level decides, so a level equal to a threshold takes the next entry:
// 16422 stops at 18426 and gives dot 10, top row 164.
unsigned char DrawLevelMeter::convertToDot(unsigned short level)
{
    for (int i = 0; i < 61; ++i) {
        if (lvlMtrConverter[i] > level)
            return lvlMtrDot[i];
    }
    return lvlMtrDot[60];
}

// Here a small dot means a long bar: 16422 gives 51 and so 12 pixels, while anything below 2067
// gives 0 and the full 63.
unsigned char DrawLevelMeter::convertToDotForGRMeter(unsigned short level)
{
    for (int i = 0; i < 25; ++i) {
        if (grMtrConverter[i] > level)
            return grMtrDot[i];
    }
    return grMtrDot[24];
}

void DrawLevelMeter::notifyLevelMeterValue(levelMeter *meters)
{
    if (!meters)
        return;
    static const unsigned char order[kLevelBars - 16] = {
        0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29, 32, 33,
    };
    for (unsigned char a : order) {
        const bool twinned = hasTwin(a);
        const int twin = a + 2;
        const unsigned char dot = convertToDot(meters[a].level);
        // A larger dot is a lower bar. Table dots are even, so steps of 2 land exactly on the
        // target: from 40 towards 46 the calls give 42, 44 and 46.
        if (meterDot[a] < dot) {
            notifyLevelMeterDecayTime(a);
            meterDot[a] += 2;
            if (twinned)
                meterDot[twin] += 2;
            continue;
        }
        setBarRows(meters[a].bar, a, dot);
        meterDot[a] = dot;
        if (twinned) {
            // The twin is drawn from the mono record's dot, not its own level, so both strips show
            // the same height.
            setBarRows(meters[twin].bar, twin, dot);
            meterDot[twin] = convertToDot(meters[twin].level);
        }
        // As dots are even, this means dot 0, a level of 29204 or more.
        if (dot <= 1) {
            lightPeak(meters[a]);
            if (twinned)
                lightPeak(meters[twin]);
        }
    }
    copyLevelMeter(meters);
}

// The twin moves by the mono bar's step. Pass a mono or bus index: hasTwin is also true for twins,
// so 2 would lower bar 4 as well.
void DrawLevelMeter::notifyLevelMeterDecayTime(unsigned char index)
{
    if (index >= kLevelBars)
        return;
    QLabel *bar = lastLevelMeter[index].bar;
    if (!bar)
        return;
    const int h = bar->geometry().height();
    if (h <= 0)
        return;
    const int step = h >= 2 ? 2 : 1;
    lowerTop(bar, step);
    if (hasTwin(index) && index + 2 < kLevelBars)
        lowerTop(lastLevelMeter[index + 2].bar, step);
}

void DrawLevelMeter::notifyGRMeterValue(levelMeter meter)
{
    QLabel *bar = meter.bar;
    if (!bar)
        return;
    // The largest table value is 62, so h runs from 1 to 63; a height of 1 counts as no reduction
    // and is hidden below.
    const int h = kGrMaxHeight - convertToDotForGRMeter(meter.level);
    if (grBarHeight > h) {
        if (grBarHeight <= 1) {
            bar->hide();
            return;
        }
        // Less reduction than shown: let the bar shrink in steps instead
        // of jumping, faster while it is long.
        int shrink = 1;
        // With h at 1, a height of 20 shrinks over the calls to 12, 4, 2 and 1.
        if (grBarHeight >= 9)
            shrink = 8;
        else if (grBarHeight >= 5)
            shrink = 4;
        else if (grBarHeight >= 3)
            shrink = 2;
        const QRect g = bar->geometry();
        int height = g.height() - shrink;
        if (height < 0)
            height = 0;
        bar->setGeometry(g.left(), g.top(), g.width(), height);
        grBarHeight = static_cast<unsigned char>(height);
        return;
    }
    bar->show();
    grBarHeight = static_cast<unsigned char>(h);
    bar->setGeometry(QRect(QPoint(kGrLeft, kGrTopRow), QPoint(kGrRight, kGrTopRow - 1 + h)));
    if (h <= 1)
        bar->hide();
}

void DrawLevelMeter::copyLevelMeter(levelMeter *meters)
{
    if (!meters)
        return;
    // Copies the label pointers, not the labels, so these must still exist at the next falling
    // step. The array needs at least kLevelBars records.
    for (int i = 0; i < kLevelBars; ++i)
        lastLevelMeter[i] = meters[i];
}
