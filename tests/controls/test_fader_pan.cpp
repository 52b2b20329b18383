// Fader and pan knobs: their value scales and drag arithmetic, and the
// channel controller's drags, stored and sent to the simulated unit.
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "channelcontrol.h"
#include "fader.h"
#include "pancontrol.h"
#include "testtiming.h"
#include "unitfixture.h"

// Lets QSignalSpy record the knobs' press and move signals.
Q_DECLARE_METATYPE(QMouseEvent *)

// The unit must exist before the store's proxy starts looking for it.
static unitsim::Testbed testbed(1);
// Objects in one source file are built in the order they are defined and destroyed in reverse, so
// the store must stay below testbed. Both are built before main() runs, hence before QTEST_MAIN
// creates the application object.
DataManager dm;

namespace {

// The picture without the _c suffix is the centred one. The pan tests expect it for the text C and
// the other picture for any L or R text.
const QString kPanCentre = QStringLiteral(":/Resource/track/PAN.png");
const QString kPanOff = QStringLiteral(":/Resource/track/PAN_c.png");

// Level text of a fader position, written from the scale's rules rather
// than as one table, so a slip in either shows up.
QString expectedFaderText(int p)
{
    // One entry per row from 181 to 208, indexed by p - 181. Row 196 reads entry 15, which is -22,
    // the level that the "steps add up" drag ends on.
    static const int steps181[] = {-12, -13, -13, -14, -15, -15, -16, -17, -17, -18,
                                   -19, -19, -20, -21, -21, -22, -23, -23, -24, -24,
                                   -25, -26, -26, -27, -28, -28, -29, -29};
    // Fifteen entries for rows 221 to 235. The scale gets coarser here: besides -42 just before
    // the table, it leaves out -47, -52 and -57.
    static const int steps221[] = {-43, -44, -45, -46, -48, -49, -50, -51,
                                   -53, -54, -55, -56, -58, -59, -60};
    // Has no start value on purpose of the chain below: each branch either assigns it or returns,
    // so a new branch must do one of the two.
    int db;
    // Two rows share one dB here, and integer division does the pairing: 144 and 145 give 6, while
    // 155 gives 6 - 11 / 2 = 1. The next branch keeps 0 dB for three rows, 156 to 158, which puts
    // the default row 157 in the middle.
    if (p >= 144 && p <= 155)
        db = 6 - (p - 144) / 2;
    else if (p >= 156 && p <= 158)
        db = 0;
    else if (p >= 159 && p <= 180)
        db = -1 - (p - 159) / 2;
    else if (p >= 181 && p <= 208)
        db = steps181[p - 181];
    else if (p >= 209 && p <= 220)
        db = -(p - 179);
    else if (p >= 221 && p <= 235)
        db = steps221[p - 221];
    else if (p >= 236 && p <= 244)
        db = -64 - 4 * (p - 236);
    else
        return QStringLiteral("infinity ");
    // The bare number is the form the store keeps. The " dB" suffix belongs to the label alone,
    // and the infinity text, with its trailing blank, is the same in both places.
    return QString::number(db);
}

// Local and window positions stay fixed at (1, 1) and just the screen position carries x and y. A
// handler that measured drags in knob coordinates would see no movement and fail the drag tests,
// which matters because the knob itself moves under the mouse.
void press(ChannelControl &cc, bool isFader, qreal x, qreal y)
{
    QMouseEvent ev(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(x, y),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    if (isFader)
        cc.faderKnob_Pressed(&ev);
    else
        cc.panKnob_Pressed(&ev);
}

void move(ChannelControl &cc, bool isFader, qreal x, qreal y)
{
    // A move has no button that caused it, so the first button argument is NoButton, while the
    // second one says that the left button is still held.
    QMouseEvent ev(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), QPointF(x, y),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    if (isFader)
        cc.faderKnob_Moved(&ev);
    else
        cc.panKnob_Moved(&ev);
}

// The cast reads the low byte as a signed number, so a byte of 246 becomes -10. Without it a left
// position could not compare equal to the negative pan that the simulated unit reports.
int devicePan(const QString &text)
{
    return static_cast<signed char>(DataManager::exchangePanLabelToNum(text));
}

} // namespace

// The tests share one store and one simulated unit, and Qt Test runs the slots in the order
// declared here. The first controllerFaderDrag row needs a Track1 without a stored fader position,
// so it has to run before controllerFaderDoubleClick, which stores one. Within a drag table the
// rows use different tracks, so no row starts from what another left behind.
class TestFaderPan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // fader
    void faderValueTable_data();
    void faderValueTable();
    void faderValueTableWhole();
    void faderStep_data();
    void faderStep();
    void faderPlacing();
    void faderSignals();

    // pan knob
    void panStep_data();
    void panStep();
    void panPlacingAndText();
    void panSignals();

    // controller drags
    void calPanExchangeValue_data();
    void calPanExchangeValue();
    void controllerFaderDrag_data();
    void controllerFaderDrag();
    void controllerFaderDoubleClick_data();
    void controllerFaderDoubleClick();
    void controllerPanDrag_data();
    void controllerPanDrag();
    void controllerPanDoubleClick();

private:
    // Deleted together with the test object, so the directory outlasts all the slots that use the
    // store set up in it.
    QTemporaryDir settingsDir;
};

void TestFaderPan::initTestCase()
{
    // Declaring the metatype is not enough for a spy. The type must also be registered at run time
    // before a QSignalSpy on these signals is constructed.
    qRegisterMetaType<QMouseEvent *>();
#ifdef MOX_HAVE_RESOURCES
    // Qt needs this explicit call when the pictures are linked in from a static library. Without
    // registration the ":/Resource" paths would load as null pictures.
    Q_INIT_RESOURCE(resources);
#endif
    QVERIFY(ctrltest::prepareStoreAndUnit(settingsDir));
    // The store finds the unit in the background, so this waits up to ten seconds. If it fails, Qt
    // Test runs none of the test slots, which avoids a long list of timeouts from the controller
    // tests.
    QTRY_VERIFY_WITH_TIMEOUT(dm.queryExistDevice(), 10000);
}

// ---- fader ------------------------------------------------------------------

void TestFaderPan::faderValueTable_data()
{
    // The rows sit on both sides of the places where the scale changes its rule. "text" is the
    // value returned, and "shown" is what the label must read, with the unit added to numbers.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("144 top") << 144 << "6" << "6 dB";
    QTest::newRow("145") << 145 << "6" << "6 dB";
    QTest::newRow("146") << 146 << "5" << "5 dB";
    QTest::newRow("155") << 155 << "1" << "1 dB";
    QTest::newRow("156") << 156 << "0" << "0 dB";
    QTest::newRow("157 default") << 157 << "0" << "0 dB";
    QTest::newRow("158") << 158 << "0" << "0 dB";
    QTest::newRow("159") << 159 << "-1" << "-1 dB";
    QTest::newRow("180") << 180 << "-11" << "-11 dB";
    QTest::newRow("181") << 181 << "-12" << "-12 dB";
    QTest::newRow("182") << 182 << "-13" << "-13 dB";
    QTest::newRow("183") << 183 << "-13" << "-13 dB";
    QTest::newRow("208") << 208 << "-29" << "-29 dB";
    QTest::newRow("209") << 209 << "-30" << "-30 dB";
    QTest::newRow("220") << 220 << "-41" << "-41 dB";
    QTest::newRow("221 skips -42") << 221 << "-43" << "-43 dB";
    QTest::newRow("235") << 235 << "-60" << "-60 dB";
    QTest::newRow("236") << 236 << "-64" << "-64 dB";
    QTest::newRow("244") << 244 << "-96" << "-96 dB";
    QTest::newRow("245 bottom") << 245 << "infinity " << "infinity ";
    QTest::newRow("143 above top") << 143 << "infinity " << "infinity ";
    QTest::newRow("100") << 100 << "infinity " << "infinity ";
    QTest::newRow("300") << 300 << "infinity " << "infinity ";
    // Whether the position is kept as -1 or narrowed to 65535, it lies outside 144 to 244, so the
    // answer is the infinity text either way.
    QTest::newRow("negative") << -1 << "infinity " << "infinity ";
}

void TestFaderPan::faderValueTable()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    fader calc(nullptr);
    QLabel display;
    // A wrong starting text makes the test fail if the call returns the right value but leaves the
    // label alone.
    display.setText("stale");
    QCOMPARE(calc.setFaderValue(&display, position), text);
    QCOMPARE(display.text(), shown);
}

void TestFaderPan::faderValueTableWhole()
{
    fader calc(nullptr);
    QLabel display;
    // Starts four rows above the scale and ends five rows below the bottom position 245, so both
    // infinity regions are compared as well as the numbers between them.
    for (int p = 140; p <= 250; ++p) {
        const QString expected = expectedFaderText(p);
        QCOMPARE(calc.setFaderValue(&display, p), expected);
    }
}

void TestFaderPan::faderStep_data()
{
    // The end is start + (nowY - pressY), held within 144 to 245. For example 150 + (200 - 400)
    // would be -50 and becomes 144. Larger positions are lower on the screen and quieter.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("nowY");
    QTest::addColumn<int>("end");

    QTest::newRow("small step down") << 157 << 300 << 303 << 160;
    QTest::newRow("small step up") << 157 << 300 << 297 << 154;
    QTest::newRow("up to the top") << 150 << 310 << 300 << 144;
    QTest::newRow("far past the top") << 150 << 400 << 200 << 144;
    QTest::newRow("down to the bottom") << 240 << 300 << 310 << 245;
    QTest::newRow("no movement") << 200 << 50 << 50 << 200;
    // Screens above the main one give negative y, which arrives wrapped.
    QTest::newRow("wrapped -3 from 5") << 200 << 5 << 65533 << 192;
    // As 16-bit values 65530 stands for -6 and 65534 for -2, so the step is +4. In the next row
    // the step runs from -2 to 3, which is +5. The difference must be taken as signed 16-bit, or
    // these would look like jumps of thousands of rows.
    QTest::newRow("wrapped both") << 200 << 65530 << 65534 << 204;
    QTest::newRow("from wrapped to positive") << 200 << 65534 << 3 << 205;
}

void TestFaderPan::faderStep()
{
    QFETCH(int, start);
    QFETCH(int, pressY);
    QFETCH(int, nowY);
    QFETCH(int, end);

    fader calc(nullptr);
    unsigned short position = static_cast<unsigned short>(start);
    // The position is updated in place through the pointer, while the two coordinates are narrowed
    // to unsigned short, which is how negative ones come to be wrapped.
    calc.calFaderPosition(&position, static_cast<unsigned short>(pressY),
                          static_cast<unsigned short>(nowY));
    QCOMPARE(int(position), end);
}

void TestFaderPan::faderPlacing()
{
    // The calculator is a fader widget too, but its methods act on the widget passed in. Giving it
    // a knob of its own to move shows that the two are not mixed up.
    fader calc(nullptr);
    QWidget page;
    fader knob(&page);
    calc.setFaderPosition(&knob, 12, 157);
    QCOMPARE(knob.geometry(), QRect(12, 157, 20, 30));
    // The calculator itself stays where it was.
    QCOMPARE(calc.geometry().topLeft(), QPoint(0, 0));
}

void TestFaderPan::faderSignals()
{
    QWidget page;
    fader knob(&page);
    knob.setGeometry(10, 10, 20, 30);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, testtime::defaultWait()));

    QSignalSpy pressed(&knob, &fader::Faderknob_Pressed);
    QSignalSpy moved(&knob, &fader::Faderknob_Moved);
    QSignalSpy doubled(&knob, &fader::Faderknob_DoubleClicked);

    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Sent straight to the knob, so exactly one move with the left button held arrives between
    // press and release and the count below can be exact.
    QMouseEvent mv(QEvent::MouseMove, QPointF(5, 9), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&knob, &mv);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(5, 9));
    QTest::mouseDClick(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(5, 9));

    QCOMPARE(moved.count(), 1);
    QCOMPARE(doubled.count(), 1);
    // The double-click's second press arrives as the double-click alone.
    QCOMPARE(pressed.count(), 1);
}

// ---- pan knob ---------------------------------------------------------------

void TestFaderPan::panStep_data()
{
    // Unlike the fader, a step that would end below 0 is dropped whole rather than clamped: 5 - 10
    // leaves 5, whereas 5 - 5 reaches 0.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("nowX");
    QTest::addColumn<int>("end");

    QTest::newRow("left 10 from 5 is dropped") << 5 << 100 << 90 << 5;
    QTest::newRow("left 5 from 5") << 5 << 100 << 95 << 0;
    QTest::newRow("left 4 from 5") << 5 << 100 << 96 << 1;
    // There is no upper limit at this level. The controller applies the right end itself, because
    // that end differs between odd strips (40) and even strips (99).
    QTest::newRow("right 20 from 30, unclamped") << 30 << 100 << 120 << 50;
    QTest::newRow("no movement") << 30 << 100 << 100 << 30;
    // Drags across the screen's x = 0: coordinates arrive wrapped.
    QTest::newRow("left across 0") << 30 << 2 << 65533 << 25;
    // 65534 is -2, so moving to 3 is a step of +5 and 30 becomes 35. The row after it steps by -5
    // from 3, which would pass below 0 and is therefore dropped.
    QTest::newRow("right across 0") << 30 << 65534 << 3 << 35;
    QTest::newRow("left across 0, too far") << 3 << 2 << 65533 << 3;
    QTest::newRow("left, both wrapped") << 30 << 65534 << 65530 << 26;
}

void TestFaderPan::panStep()
{
    QFETCH(int, start);
    QFETCH(int, pressX);
    QFETCH(int, nowX);
    QFETCH(int, end);

    PanControl calc(nullptr);
    unsigned short position = static_cast<unsigned short>(start);
    calc.calPanPosition(&position, static_cast<unsigned short>(pressX),
                        static_cast<unsigned short>(nowX));
    QCOMPARE(int(position), end);
}

void TestFaderPan::panPlacingAndText()
{
    PanControl calc(nullptr);
    QWidget page;
    PanControl knob(&page);
    // For the pan knob the position is the horizontal coordinate and the row is fixed, the reverse
    // of the fader, where the column is fixed and the position is the row.
    calc.setPanPosition(&knob, 20, 128);
    QCOMPARE(knob.geometry(), QRect(20, 128, 16, 12));

    QLabel display;
    calc.setPanValue(&display, "C");
    QCOMPARE(display.text(), QString("C"));
}

void TestFaderPan::panSignals()
{
    QWidget page;
    PanControl knob(&page);
    knob.setGeometry(10, 10, 16, 12);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, testtime::defaultWait()));

    QSignalSpy pressed(&knob, &PanControl::panknob_Pressed);
    QSignalSpy moved(&knob, &PanControl::panknob_Moved);
    QSignalSpy released(&knob, &PanControl::panknob_Released);
    QSignalSpy doubled(&knob, &PanControl::panknob_DoubleClicked);

    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QMouseEvent mv(QEvent::MouseMove, QPointF(6, 3), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&knob, &mv);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(6, 3));

    QCOMPARE(pressed.count(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(released.count(), 1);
    // Checked before the double-click is sent, so an ordinary press and release is shown not to
    // count as one.
    QCOMPARE(doubled.count(), 0);
    QTest::mouseDClick(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(6, 3));
    QCOMPARE(doubled.count(), 1);
}

// ---- controller drags -------------------------------------------------------

void TestFaderPan::calPanExchangeValue_data()
{
    // Two scales share one function: 0 to 40 with the centre at 20 for odd strips, and 59 to 99
    // with the centre at 79 for even ones. The letter and number come from the distance to the
    // centre, so 19 is L1 and 80 is R1. The gap from 41 to 58 and anything outside both ranges
    // gives "Error".
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "L20";
    QTest::newRow("19") << 19 << "L1";
    QTest::newRow("20") << 20 << "C";
    QTest::newRow("21") << 21 << "R1";
    QTest::newRow("40") << 40 << "R20";
    QTest::newRow("41") << 41 << "Error";
    QTest::newRow("58") << 58 << "Error";
    QTest::newRow("59") << 59 << "L20";
    QTest::newRow("79") << 79 << "C";
    QTest::newRow("80") << 80 << "R1";
    QTest::newRow("99") << 99 << "R20";
    QTest::newRow("100") << 100 << "Error";
    QTest::newRow("-1") << -1 << "Error";
    // The smallest value a short can hold, so the cast in the test keeps it unchanged.
    QTest::newRow("-32768") << -32768 << "Error";
}

void TestFaderPan::calPanExchangeValue()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    ChannelControl cc(nullptr);
    QCOMPARE(cc.calPanExchangeValue(static_cast<short>(position)), text);
}

void TestFaderPan::controllerFaderDrag_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored"); // -1: nothing stored
    QTest::addColumn<int>("pressY");
    // Screen rows, not distances. Each move is measured from the one before it, so 500, 498, 495,
    // 496 gives steps of -2, -3 and +1, and 200 ends at 196.
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");

    QTest::newRow("no stored position starts at 157") << "Track1" << -1 << 500 << QList<int>{510} << 167 << "-5";
    QTest::newRow("steps add up") << "Track3" << 200 << 500 << QList<int>{498, 495, 496} << 196 << "-22";
    // The first move asks for 150 - 200 and stops at 144. The second is measured from 300, not
    // from 500, so one row back down gives 145 immediately instead of first using up the
    // overshoot.
    QTest::newRow("clamped at the top, reverse at once") << "Track4" << 150 << 500 << QList<int>{300, 301} << 145 << "6";
    QTest::newRow("bottom is infinity") << "Track5" << 240 << 500 << QList<int>{900} << 245 << "infinity ";
    QTest::newRow("across the screen top") << "Track6" << 200 << 5 << QList<int>{-3} << 192 << "-19";
}

void TestFaderPan::controllerFaderDrag()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, pressY);
    QFETCH(QList<int>, moves);
    QFETCH(int, end);
    QFETCH(QString, text);

    if (stored >= 0) {
        QLabel scratch;
        // The text comes from the same calculator, so the stored position and level agree. The
        // scratch label is there because setFaderValue writes to a label as well as returning the
        // text.
        dm.notifyTrackFader(key, stored, fader(nullptr).setFaderValue(&scratch, stored));
    }

    // Takes the number after the five letters of "Track". Odd channels are kind 0 and even ones
    // kind 1, which also decides the knob's column, 12 or 71, in the geometry check.
    const int channel = key.mid(5).toInt();
    const int kind = (channel % 2) ? 0 : 1;
    QWidget page;
    fader knob(&page);
    QLabel display;
    ChannelControl cc(nullptr);
    cc.monoTrack = key;
    cc.stereoTrack = "Track1_2_L"; // not the fader's key for a single strip
    cc.trackType = kind;
    cc.faderKnob = &knob;
    cc.faderDisplay = &display;

    press(cc, true, 40, pressY);
    for (int y : moves)
        move(cc, true, 40, y);

    QCOMPARE(knob.geometry(), QRect(kind ? 71 : 12, end, 20, 30));
    QCOMPARE(display.text(), text == "infinity " ? text : text + " dB");
    QCOMPARE(int(dm.getTrackFaderPosition(key)), end);
    QCOMPARE(dm.getTrackFaderValue(key), text);
    // The unit has no infinity text; the bottom of the fader must reach it as -127.
    const int level = text == "infinity " ? -127 : text.toInt();
    // The label and store are checked directly after the drag, but the unit receives the level
    // asynchronously, so this comparison is retried until it matches or times out.
    QTRY_COMPARE(ctrltest::input(channel).fader, level);
}

void TestFaderPan::controllerFaderDoubleClick_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mono");
    QTest::addColumn<QString>("stereo");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("x");

    // "key" is the store entry that must change: the mono name for kinds 0 and 1, the stereo name
    // for kinds 2 and 3. The unused name is still filled in, so that picking the wrong one shows.
    // The knob's column differs for each kind.
    QTest::newRow("odd strip") << 0 << "Track7" << "Track7_8_L" << "Track7" << 12;
    QTest::newRow("even strip") << 1 << "Track8" << "Track7_8_R" << "Track8" << 71;
    QTest::newRow("linked strip") << 2 << "Track1" << "Track1_2" << "Track1_2" << 35;
    QTest::newRow("master strip") << 3 << "Track1" << "Master" << "Master" << 17;
}

void TestFaderPan::controllerFaderDoubleClick()
{
    QFETCH(int, kind);
    QFETCH(QString, mono);
    QFETCH(QString, stereo);
    QFETCH(QString, key);
    QFETCH(int, x);

    // Move it off 0 dB first so the double-click has something to do.
    dm.notifyTrackFader(key, 200, "-20");
    // On odd and even strips this overwrites the line above, since both names are equal there. On
    // linked and master strips it leaves a marker of 210 that the double-click must not disturb.
    dm.notifyTrackFader(mono, 210, "-31");

    QWidget page;
    fader knob(&page);
    QLabel display;
    ChannelControl cc(nullptr);
    cc.monoTrack = mono;
    cc.stereoTrack = stereo;
    cc.trackType = kind;
    cc.faderKnob = &knob;
    cc.faderDisplay = &display;
    cc.faderKnob_DoubleClicked();

    QCOMPARE(knob.geometry(), QRect(x, 157, 20, 30));
    QCOMPARE(display.text(), QString("0 dB"));
    QCOMPARE(int(dm.getTrackFaderPosition(key)), 157);
    QCOMPARE(dm.getTrackFaderValue(key), QString("0"));
    if (key != mono)
        QCOMPARE(int(dm.getTrackFaderPosition(mono)), 210);

    // One double-click reaches two levels in the unit here, both bus sides for the master and both
    // inputs for a linked pair. A single strip reaches just its own input.
    if (key == "Master") {
        QTRY_COMPARE(ctrltest::unit().mixer().bus[0].fader, 0);
        QTRY_COMPARE(ctrltest::unit().mixer().bus[1].fader, 0);
    } else if (key == "Track1_2") {
        QTRY_COMPARE(ctrltest::input(1).fader, 0);
        QTRY_COMPARE(ctrltest::input(2).fader, 0);
    } else {
        QTRY_COMPARE(ctrltest::input(mono.mid(5).toInt()).fader, 0);
    }
}

void TestFaderPan::controllerPanDrag_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("stored"); // -1: nothing stored
    QTest::addColumn<int>("pressX");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");

    // 35 + 10 is clamped to 40. The even strip's 60 - 5 is 55, still above 0, so it is not dropped
    // but clamped to that strip's left end, 59.
    QTest::newRow("odd clamped right") << 1 << 35 << 300 << QList<int>{310} << 40 << "R20";
    QTest::newRow("even clamped left") << 2 << 60 << 300 << QList<int>{295} << 59 << "L20";
    QTest::newRow("even clamped right") << 4 << 98 << 300 << QList<int>{305} << 99 << "R20";
    QTest::newRow("odd step below 0 dropped") << 3 << 3 << 300 << QList<int>{295} << 3 << "L17";
    // The first step, 3 - 5, is dropped, yet the next one is measured from 295. That makes it -3
    // and reaches 0. Measured from the press at 300 it would be -8, and the knob would stay stuck
    // at 3.
    QTest::newRow("odd dropped, then to 0") << 5 << 3 << 300 << QList<int>{295, 292} << 0 << "L20";
    QTest::newRow("odd to the centre") << 7 << 15 << 300 << QList<int>{305} << 20 << "C";
    QTest::newRow("odd just off centre") << 9 << 15 << 300 << QList<int>{306} << 21 << "R1";
    // With nothing stored an even strip starts from its centre, 79, so ten to the left is 69, or
    // L10.
    QTest::newRow("even from default") << 6 << -1 << 300 << QList<int>{290} << 69 << "L10";
    // The step from 2 to -3 is -5, and 3 - 5 is dropped. Unless the wrapped coordinate is read as
    // negative, this small drag to the left would send the knob to the far right end.
    QTest::newRow("odd across x 0, not to the far end") << 11 << 3 << 2 << QList<int>{-3} << 3 << "L17";
    QTest::newRow("odd across x 0, small") << 13 << 30 << 2 << QList<int>{-3} << 25 << "R5";
    QTest::newRow("even across x 0 rightwards") << 14 << 70 << -2 << QList<int>{3} << 75 << "L4";
}

void TestFaderPan::controllerPanDrag()
{
    QFETCH(int, channel);
    QFETCH(int, stored);
    QFETCH(int, pressX);
    QFETCH(QList<int>, moves);
    QFETCH(int, end);
    QFETCH(QString, text);

    const QString key = QStringLiteral("Track%1").arg(channel);
    const int kind = (channel % 2) ? 0 : 1;
    if (stored >= 0)
        dm.notifyTrackPan(key, stored, ChannelControl::calPanExchangeValue(stored));

    // The single and linked strips are separate pages with a pan knob each. A drag must leave both
    // knobs, labels and pictures alike, whichever page is in view.
    QWidget monoPage;
    QWidget linkedPage;
    PanControl knob(&monoPage);
    PanControl linkedKnob(&linkedPage);
    QLabel display;
    QLabel linkedDisplay;
    ChannelControl cc(nullptr);
    cc.monoTrack = key;
    cc.trackType = kind;
    cc.panKnob = &knob;
    cc.panKnobLink = &linkedKnob;
    cc.panDisplay = &display;
    cc.panDisplayLink = &linkedDisplay;

    press(cc, false, pressX, 600);
    for (int x : moves)
        move(cc, false, x, 600);

    QCOMPARE(knob.geometry(), QRect(end, 128, 16, 12));
    QCOMPARE(linkedKnob.geometry(), QRect(end, 128, 16, 12));
    QCOMPARE(display.text(), text);
    QCOMPARE(linkedDisplay.text(), text);
    const QString picture = (text == "C") ? kPanCentre : kPanOff;
    CHECK_PICTURE(&knob, picture);
    CHECK_PICTURE(&linkedKnob, picture);

    QCOMPARE(int(dm.getTrackPanPosition(key, static_cast<kTrackType>(kind))), end);
    QCOMPARE(dm.getTrackPanValue(key), text);
    QTRY_COMPARE(ctrltest::input(channel).pan, devicePan(text));
}

void TestFaderPan::controllerPanDoubleClick()
{
    dm.notifyTrackPan("Track16", 90, "R11");
    // Waiting for R11 to arrive matters: otherwise the final check for 0 could pass on the unit's
    // earlier value, before the double-click had sent anything.
    QTRY_COMPARE(ctrltest::input(16).pan, devicePan("R11"));

    QWidget page;
    PanControl knob(&page);
    PanControl linkedKnob(&page);
    QLabel display;
    QLabel linkedDisplay;
    ChannelControl cc(nullptr);
    cc.monoTrack = "Track16";
    cc.trackType = 1;
    cc.panKnob = &knob;
    cc.panKnobLink = &linkedKnob;
    cc.panDisplay = &display;
    cc.panDisplayLink = &linkedDisplay;
    cc.panKnob_DoubleClicked();

    // 79 is the centre for an even strip. An odd strip's 20 would also read C but would put the
    // knob in the wrong place.
    QCOMPARE(knob.geometry(), QRect(79, 128, 16, 12));
    QCOMPARE(linkedKnob.geometry(), QRect(79, 128, 16, 12));
    QCOMPARE(display.text(), QString("C"));
    QCOMPARE(linkedDisplay.text(), QString("C"));
    CHECK_PICTURE(&knob, kPanCentre);
    CHECK_PICTURE(&linkedKnob, kPanCentre);
    QCOMPARE(int(dm.getTrackPanPosition("Track16", kTrackEven)), 79);
    QCOMPARE(dm.getTrackPanValue("Track16"), QString("C"));
    QTRY_COMPARE(ctrltest::input(16).pan, 0);
}

QTEST_MAIN(TestFaderPan)
#include "test_fader_pan.moc"
