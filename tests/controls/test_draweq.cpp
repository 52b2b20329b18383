// EQ curve: the band sum with its rounding and clamp, drawn as pixel columns,
// and the three state colours.
#include <QImage>
#include <QtTest>

#include "channelcontrol.h"
#include "datamanager.h"
#include "draweq.h"

// Checks the EQ curve at two levels: the numbers calcEqGraph() returns for a column, and the
// pixels a painted DrawEq shows for the same settings. Both read the band statics of DrawEq, so a
// case fills a Bands value, passes it to setBands(), and only then calculates or paints. Levels
// are signed pixel distances from the 0 dB line at row 38 and are limited to 39 either way. init()
// flattens the bands, selects "none" and resets the 16 EQ records before each data row, so the
// drawing cases that select nothing find the curve in kColorNoSelection.
DataManager dm;

namespace {

// A default Bands is the flat curve: with all gains at 0 and the low cut off, the frequency and Q
// steps do not matter.
struct Bands {
    int lowGain = 0, lowMidGain = 0, highMidGain = 0, highGain = 0;
    int lowFreq = 0, lowMidFreq = 0, highMidFreq = 0, highFreq = 0;
    int lowMidQ = 0, highMidQ = 0;
    bool lowCut = false;
};

// Writes every band static, so no band of an earlier setting survives a call. The casts do not
// check ranges: gains have to fit a signed char and steps an unsigned char, whose upper limit,
// 255, is used by strayStaticsStayInTables().
void setBands(const Bands &b)
{
    DrawEq::cLowGain = static_cast<signed char>(b.lowGain);
    DrawEq::cLowMidGain = static_cast<signed char>(b.lowMidGain);
    DrawEq::cHighMidGain = static_cast<signed char>(b.highMidGain);
    DrawEq::cHighGain = static_cast<signed char>(b.highGain);
    DrawEq::cLowFreq = static_cast<unsigned char>(b.lowFreq);
    DrawEq::cLowMidFreq = static_cast<unsigned char>(b.lowMidFreq);
    DrawEq::cHighMidFreq = static_cast<unsigned char>(b.highMidFreq);
    DrawEq::cHighFreq = static_cast<unsigned char>(b.highFreq);
    DrawEq::cLowMidQ = static_cast<unsigned char>(b.lowMidQ);
    DrawEq::cHighMidQ = static_cast<unsigned char>(b.highMidQ);
    DrawEq::bLowCutFilter = b.lowCut;
}

// Frequency-list entries of the knob defaults: low "80", low-mid "300",
// high-mid "1.2k", high "5.0k" (step 15 from "1.7k").
Bands lowShelf()
{
    Bands b;
    b.lowGain = 12;
    b.lowFreq = 5;
    return b;
}
Bands lowCut()
{
    Bands b;
    b.lowGain = -12;
    b.lowFreq = 5;
    // The flag selects a different curve from the shelf: levels() expects -39 at its deepest here,
    // while the 12 dB shelf on the same frequency step reaches only 31.
    b.lowCut = true;
    return b;
}
Bands highShelf()
{
    Bands b;
    b.highGain = 12;
    b.highFreq = 15;
    return b;
}
Bands lowMidPeak()
{
    Bands b;
    b.lowMidGain = 12;
    b.lowMidFreq = 14;
    b.lowMidQ = 2;
    return b;
}
Bands allBands()
{
    Bands b;
    // Every band is raised at once so that their sum, not a single band, runs into the limit. One
    // 12 dB band alone peaks at 31.
    b.lowGain = b.lowMidGain = b.highMidGain = b.highGain = 12;
    b.lowFreq = 5;
    b.lowMidFreq = 14;
    b.highMidFreq = 27;
    b.highFreq = 15;
    b.lowMidQ = b.highMidQ = 2;
    return b;
}

// Both ends are inclusive, so {6, 6, 30} tests the single column 6. Columns that no span names are
// not checked.
struct Span {
    int first;
    int last;
    int level;
};

// Rows of column x that carry colour c, as the first and last such row;
// -1/-1 when none does.
QPair<int, int> colouredRows(const QImage &image, int x, QColor c)
{
    // Only exact matches count, so a pixel blended with the background is passed over. The pair
    // gives the outer bounds and says nothing about the rows between them.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == c) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

} // namespace

// Qt Test stores table cells by metatype, so both types must be declared before addColumn() and
// QFETCH use them. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Bands)
Q_DECLARE_METATYPE(QVector<Span>)

class TestDrawEq : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void levels_data();
    void levels();
    void drawnColumns_data();
    void drawnColumns();
    void clampAtFullScale();
    void negativeRounding();
    void colours_data();
    void colours();
    void strayStaticsStayInTables();
};

void TestDrawEq::init()
{
    setBands(Bands());
    ChannelControl::selectedCh = QStringLiteral("none");
    for (int i = 0; i < 16; ++i)
        ChannelControl::setEqParam(static_cast<unsigned char>(i), EqParameter{});
}

void TestDrawEq::levels_data()
{
    QTest::addColumn<Bands>("bands");
    QTest::addColumn<QVector<Span>>("spans");

    QTest::newRow("flat") << Bands() << QVector<Span>{{0, 135, 0}};
    // Covers the plateau, the first step down, one point on the slope and the flat tail. It starts
    // at column 1, whose level is also the one drawn in column 0.
    QTest::newRow("low shelf +12 at 80")
        << lowShelf() << QVector<Span>{{1, 5, 31}, {6, 6, 30}, {35, 35, 20}, {93, 135, 0}};
    QTest::newRow("low cut at 80")
        << lowCut() << QVector<Span>{{1, 10, -39}, {11, 11, -36}, {41, 135, 0}};
    QTest::newRow("high shelf +12 at 5.0k")
        << highShelf() << QVector<Span>{{0, 29, 0}, {30, 30, 1}, {116, 135, 31}};
    QTest::newRow("low-mid +12 at 300, Q 1.00")
        << lowMidPeak() << QVector<Span>{{51, 53, 31}, {46, 46, 15}, {57, 57, 15}};
    QTest::newRow("all bands +12")
        << allBands() << QVector<Span>{{50, 53, 39}, {78, 83, 39}};
}

void TestDrawEq::levels()
{
    QFETCH(Bands, bands);
    QFETCH(QVector<Span>, spans);
    setBands(bands);
    for (const Span &s : spans) {
        // calcEqGraph() is static and needs no widget. Its result is widened to int because
        // QCOMPARE wants both sides to have the same type.
        for (int x = s.first; x <= s.last; ++x)
            QCOMPARE(int(DrawEq::calcEqGraph(static_cast<unsigned short>(x))), s.level);
    }
}

void TestDrawEq::drawnColumns_data()
{
    QTest::addColumn<Bands>("bands");
    QTest::addColumn<QVector<Span>>("spans");

    // Columns inside flat stretches, so the outline of a neighbouring slope
    // cannot reach into them.
    QTest::newRow("flat") << Bands() << QVector<Span>{{1, 134, 0}};
    // Column 0 takes the level of column 1.
    QTest::newRow("low shelf") << lowShelf() << QVector<Span>{{0, 4, 31}, {94, 134, 0}};
    QTest::newRow("low cut") << lowCut() << QVector<Span>{{2, 9, -39}, {42, 134, 0}};
    QTest::newRow("high shelf") << highShelf() << QVector<Span>{{1, 28, 0}, {117, 134, 31}};
    QTest::newRow("low-mid peak") << lowMidPeak() << QVector<Span>{{52, 52, 31}};
    // Narrower than the spans in levels(): the sum is 39 in columns 50 to 53, but 50 and 53 border
    // a slope, which leaves 51 and 52.
    QTest::newRow("all bands") << allBands() << QVector<Span>{{51, 52, 39}, {79, 82, 39}};
}

void TestDrawEq::drawnColumns()
{
    QFETCH(Bands, bands);
    QFETCH(QVector<Span>, spans);
    setBands(bands);

    DrawEq eq;
    eq.setStyleSheet(QStringLiteral("background-color: black;"));
    eq.resize(136, 77);
    const QImage image = eq.grab().toImage();
    for (const Span &s : spans) {
        // A column is filled between its level and the 0 dB row, both included. Level 31 gives
        // rows 7 to 38. At full scale the result lies one row outside the 77-row image, -1 for
        // level 39 and 77 for -39, so the comparisons below limit it to 0 and 76.
        const int top = s.level >= 0 ? 38 - s.level : 38;
        const int bottom = s.level >= 0 ? 38 : 38 - s.level;
        for (int x = s.first; x <= s.last; ++x) {
            const QPair<int, int> rows = colouredRows(image, x, DrawEq::kColorNoSelection);
            QCOMPARE(rows.first, qMax(top, 0));
            QCOMPARE(rows.second, qMin(bottom, 76));
        }
    }
}

void TestDrawEq::clampAtFullScale()
{
    setBands(allBands());
    // The sum beside the clamped columns is below 39, so the clamp holds
    // exactly those columns.
    QCOMPARE(int(DrawEq::calcEqGraph(49)), 35);
    QVERIFY(DrawEq::calcEqGraph(54) < 39);
    QVERIFY(DrawEq::calcEqGraph(77) < 39);
    QVERIFY(DrawEq::calcEqGraph(84) < 39);
    Bands deep = allBands();
    deep.lowGain = deep.lowMidGain = deep.highMidGain = deep.highGain = -12;
    setBands(deep);
    // Column 52 lies inside the stretch held at 39 above; with all gains reversed it must stop at
    // the same distance below the line.
    QCOMPARE(int(DrawEq::calcEqGraph(52)), -39);
}

void TestDrawEq::negativeRounding()
{
    // Low-mid -1 dB, Q 0.25: the band's term is the column sum itself.
    // Sums -10..-19 draw -1, the peak's -26 draws -2, -1..-9 draw 0.
    Bands b;
    b.lowMidGain = -1;
    b.lowMidFreq = 31; // column 85
    // The other gains stay 0 and add nothing, so each result is one table entry scaled down. The
    // expected values match integer division by ten, which drops the remainder towards zero: -26
    // gives -2, -19 gives -1 and -9 gives 0.
    setBands(b);
    QCOMPARE(int(DrawEq::calcEqGraph(85)), -2);  // entry 122: -26
    QCOMPARE(int(DrawEq::calcEqGraph(70)), -1);  // entry 69: -14
    QCOMPARE(int(DrawEq::calcEqGraph(95)), -1);  // entry 89: -19
    QCOMPARE(int(DrawEq::calcEqGraph(106)), -1); // entry 47: -10
    QCOMPARE(int(DrawEq::calcEqGraph(107)), 0);  // entry 45: -9
    QCOMPARE(int(DrawEq::calcEqGraph(135)), 0);  // entry 6: -1
}

void TestDrawEq::colours_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("eqOn");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("nothing selected") << "none" << 0 << true << DrawEq::kColorNoSelection;
    QTest::newRow("EQ off") << "Track1" << 0 << false << DrawEq::kColorOff;
    QTest::newRow("EQ on") << "Track1" << 0 << true << DrawEq::kColorOn;
    QTest::newRow("pair answers with odd record") << "Track5_6" << 4 << true << DrawEq::kColorOn;
}

void TestDrawEq::colours()
{
    QFETCH(QString, selected);
    QFETCH(int, record);
    QFETCH(bool, eqOn);
    QFETCH(QColor, colour);

    EqParameter p{};
    p.eqOn = eqOn;
    // The record index is zero-based and the channel is not: Track5_6 uses record 4, channel 5.
    p.channel = static_cast<uint8_t>(record + 1);
    ChannelControl::setEqParam(static_cast<unsigned char>(record), p);
    ChannelControl::selectedCh = selected;
    // The shelf gives one painted widget both a tall column and a flat one to probe.
    setBands(lowShelf());

    DrawEq eq;
    eq.setStyleSheet(QStringLiteral("background-color: black;"));
    eq.resize(136, 77);
    const QImage image = eq.grab().toImage();
    QCOMPARE(image.pixelColor(3, 20), colour); // inside the shelf
    QCOMPARE(image.pixelColor(3, 38), colour); // 0 dB row
    // Level 31 puts the top of column 3 at row 7, so row 5 is still background.
    QCOMPARE(image.pixelColor(3, 5), QColor(Qt::black));
    // Column 120 is past the shelf, at level 0, so its colour is confined to row 38 and row 37
    // stays black.
    QCOMPARE(image.pixelColor(120, 38), colour);
    QCOMPARE(image.pixelColor(120, 37), QColor(Qt::black));
}

void TestDrawEq::strayStaticsStayInTables()
{
    // Values no knob produces (a hand-edited settings file) draw as the
    // last entry of each scale.
    Bands wild;
    wild.lowGain = wild.lowMidGain = wild.highMidGain = wild.highGain = 12;
    wild.lowFreq = wild.lowMidFreq = wild.highMidFreq = wild.highFreq = 255;
    wild.lowMidQ = wild.highMidQ = 255;
    Bands last = wild;
    // These are the highest steps of each scale: 31 for the low and high bands, 63 for the two mid
    // bands and 6 for Q. The gains stay equal in both sets, so only the step limits are tested.
    last.lowFreq = last.highFreq = 31;
    last.lowMidFreq = last.highMidFreq = 63;
    last.lowMidQ = last.highMidQ = 6;

    // Filled completely before the wild values are set, because calcEqGraph() works from whatever
    // the statics hold at the moment of the call.
    QVector<short> expected;
    setBands(last);
    for (int x = 0; x < 136; ++x)
        expected.append(DrawEq::calcEqGraph(static_cast<unsigned short>(x)));
    setBands(wild);
    for (int x = 0; x < 136; ++x)
        QCOMPARE(DrawEq::calcEqGraph(static_cast<unsigned short>(x)), expected.at(x));
    // Columns beyond the widget read the constant ends of the tables.
    QCOMPARE(DrawEq::calcEqGraph(65535), DrawEq::calcEqGraph(135 + 300));
}

// Supplies the QApplication that the widgets need. The .moc include follows because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestDrawEq)
#include "test_draweq.moc"
