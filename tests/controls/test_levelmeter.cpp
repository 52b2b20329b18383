// Level and gain-reduction meters: bar heights from the two lookup tables,
// rise at once, fall 2 rows per call, peak indicators and holds, the linked
// twins, and the gain-reduction bar shrinking in steps down to hidden.
#include <QLabel>
#include <QtTest>

#include "datamanager.h"
#include "drawlevelmeter.h"

// The meter tests neither read nor write the store; they put levels straight into the records and
// pass those to the engine.
DataManager dm;

namespace {

// Records 0 to 31 are eight groups of four, one group per pair of inputs. 32 and 33 are the stereo
// bus, and 34 is the gain-reduction bar.
const int kRecords = 35;

// The bar columns of each record kind in its strip.
int leftColumn(int record)
{
    if (record == 32)
        return 43;
    if (record == 33)
        return 51;
    // Within a group the order is odd input, even input, then the linked twins of both. Record 34
    // is not covered here; its bar stands at 574.
    const int left[4] = {37, 96, 63, 75};
    return left[record % 4];
}

} // namespace

// Each test writes levels into the records, calls the engine, then reads the labels' geometry and
// visibility. The engine remembers its last dots and bar height between calls, so how often it is
// called matters as much as the levels.
class TestLevelMeter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void levelToRows_data();
    void levelToRows();
    void twinsMoveTogether();
    void fallTwoRowsPerCall();
    void peakShownAndHeld();
    void stereoBusHasNoTwin();
    void gainReductionHeight_data();
    void gainReductionHeight();
    void gainReductionShrinksToHidden();

private:
    void setInput(int input, unsigned short level); // 1..16, both strips
    QRect bar(int record) const { return meters[record].bar->geometry(); }

    QWidget *strip = nullptr;
    levelMeter meters[kRecords];
    DrawLevelMeter *engine = nullptr;
};

// Runs before each test and each data row, so a falling bar or a hold cannot carry over into the
// next one.
void TestLevelMeter::init()
{
    strip = new QWidget;
    strip->resize(700, 300);
    for (int i = 0; i < kRecords; ++i) {
        meters[i] = levelMeter{new QLabel(strip), i < 34 ? new QLabel(strip) : nullptr, 0, 0, 0};
        // A child hidden explicitly stays hidden when its parent is shown, so any indicator seen
        // later was lit by the engine. Showing the strip is needed too, because isVisible() is
        // false for children of a hidden parent.
        if (meters[i].peak)
            meters[i].peak->hide();
    }
    strip->show();
    engine = new DrawLevelMeter;
}

void TestLevelMeter::cleanup()
{
    delete engine;
    // Takes the child labels with it. The pointers left in meters are stale until the next init()
    // replaces them.
    delete strip;
}

void TestLevelMeter::setInput(int input, unsigned short level)
{
    // Input 3 gives k = 1 and side 0, which selects records 4 and 6; input 2 gives records 1 and
    // 3.
    const int k = (input - 1) / 2;
    const int side = (input - 1) % 2;
    meters[4 * k + side].level = level;
    meters[4 * k + 2 + side].level = level;
}

void TestLevelMeter::levelToRows_data()
{
    // A bar's top is 154 plus its dot, and the dots go in steps of 2 from 0 at the top to 106 when
    // empty. Level 3276 has dot 38, hence top 192. The pairs 72/73 and 29203/29204 pin down table
    // edges.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("peak");

    QTest::newRow("silence") << 0 << 260 << false;
    QTest::newRow("just below -53 dB") << 72 << 260 << false;
    QTest::newRow("-53 dB") << 73 << 258 << false;
    QTest::newRow("81") << 81 << 258 << false;
    QTest::newRow("82") << 82 << 256 << false;
    QTest::newRow("-20 dB") << 3276 << 192 << false;
    QTest::newRow("just below -1 dB") << 29203 << 156 << false;
    QTest::newRow("-1 dB") << 29204 << 154 << true;
    QTest::newRow("full scale") << 32768 << 154 << true;
}

void TestLevelMeter::levelToRows()
{
    QFETCH(int, level);
    QFETCH(int, top);
    QFETCH(bool, peak);

    setInput(3, static_cast<unsigned short>(level));
    engine->notifyLevelMeterValue(meters);

    const QRect r = bar(4);
    QCOMPARE(r.top(), top);
    // QRect's bottom() is the last row inside the rectangle, so an empty bar with its top at 260
    // is still one pixel high.
    QCOMPARE(r.bottom(), 260);
    QCOMPARE(r.left(), 37);
    QCOMPARE(r.right(), 42);
    QCOMPARE(meters[4].peak->isVisible(), peak);
    QCOMPARE(int(meters[4].hold), peak ? 2 : 0);
    QCOMPARE(int(engine->convertToDot(static_cast<unsigned short>(level))), top - 154);
}

void TestLevelMeter::twinsMoveTogether()
{
    // Different levels on the two inputs, so a twin that followed the wrong input would show.
    setInput(1, 3276);
    setInput(2, 32768);
    engine->notifyLevelMeterValue(meters);
    for (int record : {0, 1, 2, 3}) {
        QCOMPARE(bar(record).left(), leftColumn(record));
        QCOMPARE(bar(record).width(), 6);
        QCOMPARE(bar(record).bottom(), 260);
    }
    QCOMPARE(bar(0).top(), 192);
    QCOMPARE(bar(2).top(), 192);
    QCOMPARE(bar(1).top(), 154);
    QCOMPARE(bar(3).top(), 154);
    QVERIFY(meters[1].peak->isVisible());
    QVERIFY(meters[3].peak->isVisible());
    QCOMPARE(int(meters[3].hold), 2);
    QVERIFY(!meters[0].peak->isVisible());
    QVERIFY(!meters[2].peak->isVisible());
}

void TestLevelMeter::fallTwoRowsPerCall()
{
    setInput(1, 32768);
    engine->notifyLevelMeterValue(meters);
    QCOMPARE(bar(0).top(), 154);

    setInput(1, 0);
    // From dot 0 to the empty dot 106 takes 53 calls of two rows, ending at 154 + 106 = 260.
    for (int call = 1; call <= 53; ++call) {
        engine->notifyLevelMeterValue(meters);
        QCOMPARE(bar(0).top(), 154 + 2 * call);
        QCOMPARE(bar(2).top(), 154 + 2 * call);
        QCOMPARE(bar(0).bottom(), 260);
        QCOMPARE(bar(2).left(), 63);
    }
    QCOMPARE(int(engine->meterDot[0]), 106);
    QCOMPARE(int(engine->meterDot[2]), 106);
    // Back at the empty dot the bar takes its 1-pixel form and stays there.
    engine->notifyLevelMeterValue(meters);
    engine->notifyLevelMeterValue(meters);
    QCOMPARE(bar(0).top(), 260);
    QCOMPARE(bar(0).height(), 1);
    QCOMPARE(bar(2).height(), 1);

    // A higher level takes the bar straight up again.
    setInput(1, 3276);
    engine->notifyLevelMeterValue(meters);
    QCOMPARE(bar(0).top(), 192);
    QCOMPARE(bar(2).top(), 192);
}

void TestLevelMeter::peakShownAndHeld()
{
    // Any level from 29204 up is at the top. Input 5 drives records 8 and 10, whose holds and
    // indicators are then altered separately to show that the engine restores both.
    setInput(5, 32000);
    engine->notifyLevelMeterValue(meters);
    QVERIFY(meters[8].peak->isVisible());
    QVERIFY(meters[10].peak->isVisible());

    // The main window counts the hold down once a second; every call at
    // the top sets it back to 2.
    meters[8].hold = 1;
    meters[10].hold = 0;
    meters[10].peak->hide();
    engine->notifyLevelMeterValue(meters);
    QCOMPARE(int(meters[8].hold), 2);
    QCOMPARE(int(meters[10].hold), 2);
    QVERIFY(meters[10].peak->isVisible());

    // Falling from the top lights nothing and leaves the holds alone.
    setInput(5, 1000);
    // Set to 1, because a left-over 2 could not be told apart from a hold that had been set again.
    meters[8].hold = 1;
    engine->notifyLevelMeterValue(meters);
    QCOMPARE(bar(8).top(), 156);
    QCOMPARE(int(meters[8].hold), 1);
}

void TestLevelMeter::stereoBusHasNoTwin()
{
    meters[32].level = 32768;
    meters[33].level = 3276;
    engine->notifyLevelMeterValue(meters);
    // Both corners are inside the rectangle, so columns 43 to 48 make the same six-pixel width as
    // on the input strips.
    QCOMPARE(bar(32), QRect(QPoint(43, 154), QPoint(48, 260)));
    QCOMPARE(bar(33), QRect(QPoint(51, 192), QPoint(56, 260)));
    QVERIFY(meters[32].peak->isVisible());
    QVERIFY(!meters[33].peak->isVisible());
    // No record beyond the bus bars is touched.
    QVERIFY(!meters[34].bar->geometry().contains(QPoint(43, 200)));

    meters[32].level = 0;
    const QRect right = bar(33);
    engine->notifyLevelMeterValue(meters);
    QCOMPARE(bar(32).top(), 156);
    QCOMPARE(bar(33), right);
}

void TestLevelMeter::gainReductionHeight_data()
{
    // The scale runs the other way from the level meters: a lower level means more reduction and a
    // taller bar, from 63 down to 1.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("visible");

    QTest::newRow("-24 dB or more") << 0 << 63 << true;
    QTest::newRow("2066") << 2066 << 63 << true;
    QTest::newRow("-24 dB") << 2067 << 60 << true;
    QTest::newRow("-12 dB") << 8230 << 28 << true;
    QTest::newRow("-2 dB") << 29203 << 2 << true;
    QTest::newRow("-1 dB") << 29204 << 1 << false;
    QTest::newRow("32767") << 32767 << 1 << false;
    QTest::newRow("no reduction") << 32768 << 1 << false;
    QTest::newRow("above full scale") << 65535 << 1 << false;
}

void TestLevelMeter::gainReductionHeight()
{
    QFETCH(int, level);
    QFETCH(int, height);
    QFETCH(bool, visible);

    meters[34].level = static_cast<unsigned short>(level);
    engine->notifyGRMeterValue(meters[34]);
    QCOMPARE(int(engine->grBarHeight), height);
    QCOMPARE(meters[34].bar->isVisible(), visible);
    QCOMPARE(meters[34].bar->geometry(), QRect(574, 73, 5, height));
}

void TestLevelMeter::gainReductionShrinksToHidden()
{
    meters[34].level = 0;
    engine->notifyGRMeterValue(meters[34]);
    QCOMPARE(meters[34].bar->geometry(), QRect(QPoint(574, 73), QPoint(578, 135)));
    QVERIFY(meters[34].bar->isVisible());

    meters[34].level = 32768;
    // Shrinks by 8 per call down to 7, then by 4 and by 2. The bar is still visible on the call
    // that reaches 1; the next call, which finds it there already, hides it.
    for (int expected : {55, 47, 39, 31, 23, 15, 7, 3, 1}) {
        engine->notifyGRMeterValue(meters[34]);
        QCOMPARE(int(engine->grBarHeight), expected);
        QCOMPARE(meters[34].bar->geometry(), QRect(574, 73, 5, expected));
        QVERIFY(meters[34].bar->isVisible());
    }
    engine->notifyGRMeterValue(meters[34]);
    QVERIFY(!meters[34].bar->isVisible());

    // More reduction than shown raises it at once.
    meters[34].level = 8230;
    engine->notifyGRMeterValue(meters[34]);
    QVERIFY(meters[34].bar->isVisible());
    QCOMPARE(meters[34].bar->geometry().height(), 28);
}

QTEST_MAIN(TestLevelMeter)
#include "test_levelmeter.moc"
