// Dial knobs: drag arithmetic and clamping, knob frames, every scale's texts
// and graph statics, the gain knobs' double-click, pair copies, updates and
// the low-cut operations, all on the real store in a private settings
// folder.
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

#include "channelcontrol.h"
#include "datamanager.h"
#include "dialcontrol.h"
#include "drawcompressor.h"
#include "draweq.h"

// Drives the dial knobs through a controller DialControl and checks what each operation leaves on
// the knob picture, the display text, the settings store, the channel records and the graph
// statics. A table keyed by knob name holds the member-function pointers and store keys, so one
// test body can run many knobs. A typical case stores a position through dm, calls press and move,
// or load, on the controller, then reads the results back. Selection, records, link flags and
// graph values are static and outlive a case, so init() resets the ones the cases start from and
// empties the settings file.
DataManager dm;

// The knob signals carry the event pointer; the spies need the type.
Q_DECLARE_METATYPE(QMouseEvent *)

namespace {

// Only y matters to a drag, and a smaller y turns the knob up: press at 50 and move to 40 adds 10
// to the position.
QMouseEvent mouseAt(QEvent::Type type, int y)
{
    // x stays at 9, the middle of an 18 pixel wide knob.
    return QMouseEvent(type, QPointF(9, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

// How a test reaches one knob: its controller operations, the store's
// keys and the graph static it writes (none: returns -1000).
struct KnobAccess {
    // Starts a drag at the event's y; the moves that follow are measured from there.
    void (DialControl::*press)(QMouseEvent *);
    // Applies one move. The distance counts from the previous event, not from the press, so a
    // series of moves adds up step by step.
    void (DialControl::*rotate)(QMouseEvent *);
    // Takes a track key, reads its stored position and shows it on the controller's knobLabel and
    // displayLabel.
    void (DialControl::*load)(QString);
    // Copies the knob's position and text from the first track key to the second without touching
    // the display.
    void (DialControl::*update)(QString, QString);
    // Key of the raw position inside the track's group, as in "Track1/EqHighGainPos".
    const char *posKey;
    // Key of the text that belongs to the position, the same text the display shows.
    const char *valueKey;
    // A function rather than a number, because the static has to be read after the operation under
    // test has run.
    std::function<int()> graphStatic;
    // Takes the channel counted from 1 and reads index channel - 1 of the record array. The record
    // holds the raw position, not the scaled value.
    std::function<int(int channel)> recordField;
};

// Lies outside the graph values expected here, which run from -12 to 63, so it can't be mistaken
// for a real one. Knobs without a static return it, and texts() can compare them like the others.
const int kNoStatic = -1000;

// The position each knob reads when nothing in its scale is stored.
int defaultPosition(const QString &name)
{
    // These are positions, not values: 61 is the first gain position that shows 0 dB, and 36 shows
    // a Q of "1.00".
    static const QMap<QString, int> defaults = {
        {"highGain", 61},  {"highMidGain", 61}, {"lowMidGain", 61}, {"lowGain", 61},
        {"lowMidQ", 36},   {"highMidQ", 36},    {"lowFreq", 20},    {"lowMidFreq", 28},
        {"highMidFreq", 54}, {"highFreq", 60},  {"threshold", 127}, {"ratio", 0},
        {"compGain", 0},   {"attack", 0},       {"release", 0},
    };
    // An unknown name gives -1, which no stored position matches.
    return defaults.value(name, -1);
}

// Built on first use and kept until the program ends, so references into it stay valid across test
// cases.
const QMap<QString, KnobAccess> &knobs()
{
    using D = DialControl;
    using C = ChannelControl;
    // Entries are filled in the order of the fields of KnobAccess. Swapping press with rotate, or
    // the position key with the value key, still compiles, because their types are the same.
    static const QMap<QString, KnobAccess> table = {
        {"highGain", {&D::pressHighGainKnob, &D::rotateHighGainKnob, &D::loadEqHighGain, &D::updateEqHighGain,
                      "EqHighGainPos", "EqHighGainValue", [] { return int(DrawEq::cHighGain); },
                      [](int ch) { return int(C::sEqParam[ch - 1].highGain); }}},
        {"highMidGain", {&D::pressHighMidGainKnob, &D::rotateHighMidGainKnob, &D::loadEqHighMidGain,
                         &D::updateEqHighMidGain, "EqHighMidGainPos", "EqHighMidGainValue",
                         [] { return int(DrawEq::cHighMidGain); },
                         [](int ch) { return int(C::sEqParam[ch - 1].highMidGain); }}},
        {"lowMidGain", {&D::pressLowMidGainKnob, &D::rotateLowMidGainKnob, &D::loadEqLowMidGain,
                        &D::updateEqLowMidGain, "EqLowMidGainPos", "EqLowMidGainValue",
                        [] { return int(DrawEq::cLowMidGain); },
                        [](int ch) { return int(C::sEqParam[ch - 1].lowMidGain); }}},
        {"lowGain", {&D::pressLowGainKnob, &D::rotateLowGainKnob, &D::loadEqLowGain, &D::updateEqLowGain,
                     "EqLowGainPos", "EqLowGainValue", [] { return int(DrawEq::cLowGain); },
                     [](int ch) { return int(C::sEqParam[ch - 1].lowGain); }}},
        {"lowMidQ", {&D::pressLowMidQKnob, &D::rotateLowMidQKnob, &D::loadEqLowMidQ, &D::updateEqLowMidQ,
                     "EqLowMidQFreqPos", "EqLowMidQFreqText", [] { return int(DrawEq::cLowMidQ); },
                     [](int ch) { return int(C::sEqParam[ch - 1].lowMidQ); }}},
        {"highMidQ", {&D::pressHighMidQKnob, &D::rotateHighMidQKnob, &D::loadEqHighMidQ, &D::updateEqHighMidQ,
                      "EqHighMidQFreqPos", "EqHighMidQFreqText", [] { return int(DrawEq::cHighMidQ); },
                      [](int ch) { return int(C::sEqParam[ch - 1].highMidQ); }}},
        {"lowFreq", {&D::pressLowFreqKnob, &D::rotateLowFreqKnob, &D::loadEqLowFreq, &D::updateEqLowFreq,
                     "EqLowFreqPos", "EqLowFreqText", [] { return int(DrawEq::cLowFreq); },
                     [](int ch) { return int(C::sEqParam[ch - 1].lowFreq); }}},
        {"lowMidFreq", {&D::pressLowMidFreqKnob, &D::rotateLowMidFreqKnob, &D::loadEqLowMidFreq,
                        &D::updateEqLowMidFreq, "EqLowMidFreqPos", "EqLowMidFreqText",
                        [] { return int(DrawEq::cLowMidFreq); },
                        [](int ch) { return int(C::sEqParam[ch - 1].lowMidFreq); }}},
        {"highMidFreq", {&D::pressHighMidFreqKnob, &D::rotateHighMidFreqKnob, &D::loadEqHighMidFreq,
                         &D::updateEqHighMidFreq, "EqHighMidFreqPos", "EqHighMidFreqText",
                         [] { return int(DrawEq::cHighMidFreq); },
                         [](int ch) { return int(C::sEqParam[ch - 1].highMidFreq); }}},
        {"highFreq", {&D::pressHighFreqKnob, &D::rotateHighFreqKnob, &D::loadEqHighFreq, &D::updateEqHighFreq,
                      "EqHighFreqPos", "EqHighFreqText", [] { return int(DrawEq::cHighFreq); },
                      [](int ch) { return int(C::sEqParam[ch - 1].highFreq); }}},
        {"threshold", {&D::pressCompThresholdKnob, &D::rotateCompThresholdKnob, &D::loadCompThreshold,
                       &D::updateCompThreshold, "CompThresholdPos", "CompThresholdText",
                       [] { return int(DrawCompressor::cThreshold); },
                       [](int ch) { return int(C::sCompParam[ch - 1].threshold); }}},
        {"ratio", {&D::pressCompRatioKnob, &D::rotateCompRatioKnob, &D::loadCompRatio, &D::updateCompRatio,
                   "CompRatioPos", "CompRatioText", [] { return int(DrawCompressor::cRatio); },
                   [](int ch) { return int(C::sCompParam[ch - 1].ratio); }}},
        {"compGain", {&D::pressCompGainKnob, &D::rotateCompGainKnob, &D::loadCompGain, &D::updateCompGain,
                      "CompGainPos", "CompGainText", [] { return kNoStatic; },
                      [](int ch) { return int(C::sCompParam[ch - 1].gain); }}},
        {"attack", {&D::pressCompAttackKnob, &D::rotateCompAttackKnob, &D::loadCompAttack, &D::updateCompAttack,
                    "CompAttackPos", "CompAttackText", [] { return kNoStatic; },
                    [](int ch) { return int(C::sCompParam[ch - 1].attack); }}},
        {"release", {&D::pressCompReleaseKnob, &D::rotateCompReleaseKnob, &D::loadCompRelease,
                     &D::updateCompRelease, "CompReleasePos", "CompReleaseText", [] { return kNoStatic; },
                     [](int ch) { return int(C::sCompParam[ch - 1].release); }}},
    };
    return table;
}

// Looks a knob up by name and hands out a reference into the static table.
const KnobAccess &knob(const QString &name)
{
    // An iterator is needed here: value() would return a copy, and the returned reference would
    // dangle.
    const auto it = knobs().constFind(name);
    if (it == knobs().constEnd())
        qFatal("no knob %s", qPrintable(name));
    // qFatal ends the program, so a misspelt name never gets as far as this dereference.
    return *it;
}

// Opens the file the store writes, so results can be read back without going through dm. The
// object is returned by value although QSettings can't be copied, which relies on the guaranteed
// copy elision of C++17.
QSettings settingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
}

} // namespace

// Uses DialControl in two roles: controller owns the operations and frames, while knobWidget is
// the widget those operations draw on. Results are therefore read from knobWidget and display, not
// from controller.
class TestDialControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void widgetHandsEventsOn();
    void knobFramesLoad();
    void dragSteps_data();
    void dragSteps();
    void frames_data();
    void frames();
    void aboveScaleKeepsPicture();
    void texts_data();
    void texts();
    void doubleClickThenMovesIgnored();
    void pairDragStoresUnderAllThreeKeys_data();
    void pairDragStoresUnderAllThreeKeys();
    void linkedPairRecordsFollow();
    void updatesAndGraphStatics();
    void noSelectionTouchesNothing();
    void lowCut_data();
    void lowCut();

private:
    // The selection is a static of ChannelControl. A key names one channel ("Track3") or a pair
    // ("Track3_4"), and "none" means that nothing is selected.
    void select(const QString &key) { ChannelControl::selectedCh = key; }
    void storePosition(const QString &track, const QString &name, int position);
    int storedPosition(const QString &track, const QString &name);
    QString storedValue(const QString &track, const QString &name);
    int frameShown() const;
    void press(const QString &name, int y);
    void move(const QString &name, int y);

    // Parent of knobWidget and display, so deleting it in cleanup() frees them too.
    QWidget *editor = nullptr;
    // Has no parent and must be deleted on its own.
    DialControl *controller = nullptr;
    DialControl *knobWidget = nullptr;
    QLabel *display = nullptr;
};

void TestDialControl::initTestCase()
{
    // The settings folder is this test's own (XDG_CONFIG_HOME per test), so
    // clearing it between cases touches nobody else's file.
    const QString own = qEnvironmentVariable("XDG_CONFIG_HOME");
    // init() clears the settings file before each case. A failure here makes Qt Test skip the
    // cases, so a user's real settings are never wiped.
    QVERIFY(!own.isEmpty());
    // Having the variable set isn't enough: the path QSettings really resolved to must lie below
    // it.
    QVERIFY(settingsFile().fileName().startsWith(own));
}

void TestDialControl::init()
{
    {
        QSettings s = settingsFile();
        s.clear();
        // Writes the cleared state out before the case starts to store its own values.
        s.sync();
    }
    // The array index counts from 0 but the channel inside a record counts from 1. The other
    // fields start at 0, which later cases use as the mark of a record nobody wrote.
    for (unsigned char i = 0; i < 16; ++i) {
        EqParameter e{};
        e.channel = i + 1;
        ChannelControl::setEqParam(i, e);
        CompParameter c{};
        c.channel = i + 1;
        ChannelControl::setCompParam(i, c);
    }
    // Clears the link flag of each of the eight pairs, so the even channel of a pair doesn't
    // follow the odd one unless a case links them.
    for (int k = 0; k < 8; ++k)
        ChannelControl::setLinkedCh(static_cast<kLinkChParam>(k), false);
    // Static, so deleting the controller wouldn't reset it, and a case that ended after a
    // double-click could affect the drags of the next.
    DialControl::throughDoubleClick = false;
    DrawEq::bLowCutFilter = false;

    editor = new QWidget;
    controller = new DialControl;
    knobWidget = new DialControl(editor);
    display = new QLabel(editor);
    // Frames told apart by colour, whatever pictures the resources hold.
    for (int k = 0; k < DialControl::kFrames; ++k) {
        // The red value is ten times the frame number, and frameShown() divides it back. This
        // works for up to 26 frames, since red can't exceed 255.
        QPixmap frame(18, 18);
        frame.fill(QColor(k * 10, 0, 0));
        controller->knobImage[k] = frame;
    }
    // The controller draws through these two pointers, so they must be set before any load, move
    // or double-click.
    controller->knobLabel = knobWidget;
    controller->displayLabel = display;
    select(QStringLiteral("Track1"));
}

void TestDialControl::cleanup()
{
    // Goes before the editor, so the controller never holds pointers to widgets that are already
    // gone.
    delete controller;
    delete editor;
    // The selection is static, so it's put back to "none" rather than left naming this case's
    // track.
    select(QStringLiteral("none"));
}

// Writes through dm, the same way the application stores a position. Values beyond 0 to 127 are
// allowed and used to test the fallback to the default.
void TestDialControl::storePosition(const QString &track, const QString &name, int position)
{
    dm.saveSetting(track, QString::fromLatin1(knob(name).posKey), position);
}

int TestDialControl::storedPosition(const QString &track, const QString &name)
{
    // A missing key reads as -1, which keeps it apart from a stored 0.
    return settingsFile().value(track + "/" + knob(name).posKey, -1).toInt();
}

QString TestDialControl::storedValue(const QString &track, const QString &name)
{
    // A missing key reads as an empty string.
    return settingsFile().value(track + "/" + knob(name).valueKey).toString();
}

// Finds the frame on the knob by its colour: a red value of 100 at the corner pixel means frame
// 10.
int TestDialControl::frameShown() const
{
    const QPixmap shown = knobWidget->pixmap(Qt::ReturnByValue);
    // No picture gives -1, so it can't pass for frame 0.
    if (shown.isNull())
        return -1;
    return shown.toImage().pixelColor(0, 0).red() / 10;
}

// Calls the controller's operation directly, without the widget's signal in between;
// widgetHandsEventsOn() covers that part.
void TestDialControl::press(const QString &name, int y)
{
    QMouseEvent ev = mouseAt(QEvent::MouseButtonPress, y);
    (controller->*knob(name).press)(&ev);
}

// Give y as an absolute mouse position. Each call moves the knob by the difference from the last
// one.
void TestDialControl::move(const QString &name, int y)
{
    QMouseEvent ev = mouseAt(QEvent::MouseMove, y);
    (controller->*knob(name).rotate)(&ev);
}

void TestDialControl::widgetHandsEventsOn()
{
    // Lets the spies record an argument of this pointer type.
    qRegisterMetaType<QMouseEvent *>();
    editor->show();
    QSignalSpy pressed(knobWidget, &DialControl::dialknob_Pressed);
    QSignalSpy moved(knobWidget, &DialControl::dialknob_Moved);
    QSignalSpy doubleClicked(knobWidget, &DialControl::dialknob_DoubleClicked);
    int pressY = -1;
    // A spy keeps only the pointer, and the event is gone after delivery. The y value must be read
    // while the signal is being handled.
    connect(knobWidget, &DialControl::dialknob_Pressed, this,
            [&pressY](QMouseEvent *ev) { pressY = ev->y(); });

    QTest::mousePress(knobWidget, Qt::LeftButton, Qt::NoModifier, QPoint(9, 7));
    // In a move event no button changes, so button is NoButton and the held left button appears
    // only in buttons.
    QMouseEvent drag(QEvent::MouseMove, QPointF(9, 3), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knobWidget, &drag);
    QTest::mouseDClick(knobWidget, Qt::LeftButton, Qt::NoModifier, QPoint(9, 7));
    QCOMPARE(pressY, 7);
    // A synthetic double-click can bring presses of its own, so only a lower bound is checked.
    // They land on the same point, so pressY stays 7.
    QVERIFY(pressed.count() >= 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(doubleClicked.count(), 1);
}

void TestDialControl::knobFramesLoad()
{
#ifdef MOX_HAVE_RESOURCES
    // Registers the resources by hand, which is needed when they come from a static library the
    // linker would otherwise leave out.
    Q_INIT_RESOURCE(resources);
    // A new object is needed because init() replaced the frames of controller with plain colours.
    DialControl fresh;
    QCOMPARE(fresh.knobImage.size(), DialControl::kFrames);
    for (int k = 0; k < DialControl::kFrames; ++k) {
        QVERIFY2(!fresh.knobImage.at(k).isNull(), qPrintable(QString::number(k)));
        QCOMPARE(fresh.knobImage.at(k).size(), QSize(18, 18));
        // Compares neighbours only, which catches one picture loaded for two frames in a row.
        if (k > 0)
            QVERIFY(fresh.knobImage.at(k).toImage() != fresh.knobImage.at(k - 1).toImage());
    }
#else
    QSKIP("the resource tree is not linked in");
#endif
}

void TestDialControl::dragSteps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QVector<int>>("moves"); // mouse y after the press at 50
    QTest::addColumn<QVector<int>>("positions");

    // The press is at y 50, so a move to 40 gives 60 + 10 = 70.
    QTest::newRow("up 10 from 60") << "highMidFreq" << 60 << QVector<int>{40} << QVector<int>{70};
    // 5 - 10 stops at 0, and the next move from 60 to 59 gives 1. The overshoot isn't remembered,
    // or the knob would still be at 0.
    QTest::newRow("down past 0, then 1 up")
        << "lowFreq" << 5 << QVector<int>{60, 59} << QVector<int>{0, 1};
    // 120 + 20 stops at 127, and one pixel back gives 126 at once.
    QTest::newRow("beyond the top is dropped")
        << "threshold" << 120 << QVector<int>{30, 31} << QVector<int>{127, 126};
    QTest::newRow("at 127 moving up") << "ratio" << 127 << QVector<int>{45, 40} << QVector<int>{127, 127};
    // 300 is no valid position, so the drag starts from the attack default of 0. The move back to
    // the press point adds nothing but still counts as a step.
    QTest::newRow("stored above the scale starts at the default")
        << "attack" << 300 << QVector<int>{50} << QVector<int>{0};
    // -1 means that nothing is stored; the gain default of 61 then becomes 62 and 63.
    QTest::newRow("nothing stored starts at the default")
        << "highMidGain" << -1 << QVector<int>{49, 48} << QVector<int>{62, 63};
}

void TestDialControl::dragSteps()
{
    QFETCH(QString, name);
    QFETCH(int, stored);
    QFETCH(QVector<int>, moves);
    QFETCH(QVector<int>, positions);

    if (stored >= 0)
        storePosition("Track1", name, stored);
    // Every step writes the store, even when the position stays.
    dm.saveSetting("Track1", QString::fromLatin1(knob(name).valueKey), "stale");
    // One press serves the whole row, so the moves build on each other.
    press(name, 50);
    for (int i = 0; i < moves.size(); ++i) {
        move(name, moves.at(i));
        QCOMPARE(int(DialControl::iKnobValue), positions.at(i));
        QCOMPARE(storedPosition("Track1", name), positions.at(i));
        QVERIFY(storedValue("Track1", name) != QLatin1String("stale"));
        QCOMPARE(knob(name).recordField(1), positions.at(i));
    }
}

void TestDialControl::frames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("frame");

    // The pairs sit on both sides of a frame change: 61 and 65 share frame 10, while 60 shows 9
    // and 66 shows 11. -5 is invalid and shows the default, 61, hence frame 10.
    const QVector<QPair<int, int>> common = {
        {-5, 10}, {0, 0},   {10, 0},  {11, 1},  {15, 1},  {16, 2},  {40, 6},  {41, 7},
        {50, 7},  {51, 8},  {60, 9},  {61, 10}, {65, 10}, {66, 11}, {80, 13}, {81, 14},
        {90, 14}, {91, 15}, {115, 19}, {116, 20}, {127, 20},
    };
    for (const auto &c : common)
        QTest::addRow("gain %d", c.first) << "highGain" << c.first << c.second;
    // Q has seven steps spread over the frames as 0, 3, 7, 10, 14, 17 and 20, so the frames
    // between are skipped. -1 and 300 fall back to position 36, frame 7.
    const QVector<QPair<int, int>> q = {{-1, 7},  {17, 0},  {18, 3},  {36, 7},   {54, 10},
                                        {72, 14}, {107, 17}, {108, 20}, {300, 7}};
    for (const auto &c : q)
        QTest::addRow("Q %d", c.first) << "lowMidQ" << c.first << c.second;
    // The ratio ends at frame 19, reached at 84 and kept up to 127. 1000 falls back to position 0.
    const QVector<QPair<int, int>> ratio = {{0, 0},   {6, 1},   {18, 4},  {29, 5},  {30, 7},
                                            {83, 18}, {84, 19}, {127, 19}, {1000, 0}};
    for (const auto &c : ratio)
        QTest::addRow("ratio %d", c.first) << "ratio" << c.first << c.second;
}

void TestDialControl::frames()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(int, frame);

    // A negative position is stored as its 16-bit value; like any position
    // outside the scale it reads as the knob's default.
    storePosition("Track1", name, position < 0 ? 65536 + position : position);
    (controller->*knob(name).load)("Track1");
    QCOMPARE(frameShown(), frame);
    QCOMPARE(knobWidget->size(), QSize(18, 18));
}

void TestDialControl::aboveScaleKeepsPicture()
{
    // Puts a known picture on the knob first, so that an ignored call can be told from a redraw.
    controller->setDialEncImage(knobWidget, 61);
    QCOMPARE(frameShown(), 10);
    // 128 is the first position above the scale. setDialEncImage() leaves the picture as it is,
    // whereas a load replaces such a position with the default before drawing.
    controller->setDialEncImage(knobWidget, 128);
    QCOMPARE(frameShown(), 10);
    // A stored position outside the scale reads as the default, 0.
    storePosition("Track1", "compGain", 32767);
    controller->loadCompGain("Track1");
    QCOMPARE(frameShown(), 0);
    QCOMPARE(display->text(), QStringLiteral("0"));
}

void TestDialControl::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stored"); // -1: nothing stored
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("graph"); // the knob's graph static afterwards

    // Keeps the table below compact; the last field is the value the knob's graph static must have
    // after the load.
    struct Row {
        const char *name;
        int stored;
        const char *text;
        int graph;
    };
    // Rows sit at the edges of the steps. Gains change every 5 positions: 66 gives (66 - 1) / 5 -
    // 12 = 1, capped at 12. Low and high frequencies use position / 4 as the graph value, so 100
    // gives 25, and the mid frequencies use position / 2, so 64 gives 32. The threshold text is
    // the graph value minus 32: 9 shows "-23". Attack fits 2 + 2 * position and release 10 + 10 *
    // position, so 98 gives "198" and "990".
    const Row rows[] = {
        {"lowGain", 5, "-12", -12},        {"lowGain", 6, "-11", -11},
        {"highGain", 60, "-1", -1},        {"highGain", 61, "0", 0},
        {"lowMidGain", 65, "0", 0},        {"lowMidGain", 66, "1", 1},
        {"highMidGain", 120, "11", 11},    {"highMidGain", 121, "12", 12},
        {"highMidGain", 127, "12", 12},    {"highGain", -1, "0", 0},
        {"highGain", 65535, "0", 0}    ,   {"lowGain", 200, "0", 0},
        {"lowMidQ", 17, "0.25", 0},        {"lowMidQ", 18, "0.50", 1},
        {"highMidQ", 107, "8.00", 5},      {"highMidQ", 108, "16.00", 6},
        {"highMidQ", 127, "16.00", 6},     {"lowMidQ", -1, "1.00", 2},
        {"lowMidQ", 40000, "1.00", 2},     {"highMidQ", 999, "1.00", 2} ,
        {"lowFreq", 3, "32", 0},           {"lowFreq", 4, "40", 1},
        {"lowFreq", 100, "1.0k", 25},      {"lowFreq", 123, "1.5k", 30},
        {"lowFreq", 124, "1.6k", 31},      {"lowFreq", 127, "1.6k", 31},
        {"lowFreq", -1, "80", 5},          {"lowFreq", 40000, "80", 5},
        {"lowFreq", 5000, "80", 5}  ,     {"highFreq", 0, "1.7k", 0},
        {"highFreq", 60, "5.0k", 15},      {"highFreq", 127, "18.0k", 31},
        {"highFreq", -1, "5.0k", 15},      {"highFreq", 700, "5.0k", 15} ,
        {"lowMidFreq", 1, "32", 0},        {"lowMidFreq", 2, "40", 1},
        {"lowMidFreq", 64, "1.7k", 32},    {"highMidFreq", 125, "17.0k", 62},
        {"highMidFreq", 126, "18.0k", 63}, {"highMidFreq", 127, "18.0k", 63},
        {"lowMidFreq", -1, "300", 14},     {"highMidFreq", -1, "1.2k", 27},
        {"highMidFreq", 40000, "1.2k", 27},   {"lowMidFreq", 9999, "300", 14},
        {"threshold", 0, "-32", 0},        {"threshold", 39, "-23", 9},
        {"threshold", 40, "-22", 10},      {"threshold", 42, "-22", 10},
        {"threshold", 43, "-21", 11},      {"threshold", 123, "-1", 31},
        {"threshold", 124, "0", 32},       {"threshold", -1, "0", 32},
        {"threshold", 40000, "0", 32},    {"threshold", 500, "0", 32},
        {"ratio", 0, "1.0:1", 0},          {"ratio", 5, "1.0:1", 0},
        {"ratio", 6, "1.1:1", 1},          {"ratio", 83, "16.0:1", 13},
        {"ratio", 84, "inf:1", 14},        {"ratio", 127, "inf:1", 14},
        {"ratio", -1, "1.0:1", 0},         {"ratio", 3000, "1.0:1", 0},
        {"compGain", 0, "0", kNoStatic},   {"compGain", 119, "19", kNoStatic},
        {"compGain", 120, "20", kNoStatic}, {"compGain", 40000, "0", kNoStatic},
        {"attack", 0, "2", kNoStatic},     {"attack", 98, "198", kNoStatic},
        {"attack", 99, "200", kNoStatic},  {"attack", -1, "2", kNoStatic},
        {"release", 0, "10", kNoStatic},   {"release", 98, "990", kNoStatic},
        {"release", 99, "1000", kNoStatic}, {"release", -1, "10", kNoStatic},
    };
    // The stored position is part of the row name, because many rows share a knob.
    for (const Row &r : rows)
        QTest::addRow("%s %d", r.name, r.stored) << r.name << r.stored << r.text << r.graph;
}

void TestDialControl::texts()
{
    QFETCH(QString, name);
    QFETCH(int, stored);
    QFETCH(QString, text);
    QFETCH(int, graph);

    if (stored >= 0)
        storePosition("Track1", name, stored);
    (controller->*knob(name).load)("Track1");
    QCOMPARE(display->text(), text);
    // For a knob without a static both sides are kNoStatic.
    QCOMPARE(knob(name).graphStatic(), graph);

    // A copy stores the same text as the value; a stored position outside
    // the scale reads as the knob's default, and that is what is copied.
    (controller->*knob(name).update)("Track1", "Track9");
    QCOMPARE(storedValue("Track9", name), text);
    // A valid position is copied exactly, not rounded to its step: a Q of 127 stays 127 although
    // 108 shows the same text. An invalid one is replaced, so a low frequency of 5000 arrives as
    // 20. With nothing stored in the source, only the text is checked.
    if (stored >= 0)
        QCOMPARE(storedPosition("Track9", name), stored <= 127 ? stored : defaultPosition(name));
}

void TestDialControl::doubleClickThenMovesIgnored()
{
    // Starts well away from 0 dB, so the double-click has something to change.
    storePosition("Track1", "lowMidGain", 100);
    press("lowMidGain", 50);
    controller->doubleClickLowMidGainKnob();
    // A double-click goes to 63, the middle of the 0 dB range of 61 to 65, not to the default of
    // 61.
    QCOMPARE(int(DialControl::iKnobValue), 63);
    QCOMPARE(display->text(), QStringLiteral("0"));
    QCOMPARE(frameShown(), 10);
    QCOMPARE(int(DrawEq::cLowMidGain), 0);
    QCOMPARE(storedPosition("Track1", "lowMidGain"), 63);
    QCOMPARE(storedValue("Track1", "lowMidGain"), QStringLiteral("0"));
    QCOMPARE(int(ChannelControl::sEqParam[0].lowMidGain), 63);

    // The button is still held: moves change nothing until the next press.
    move("lowMidGain", 30);
    move("lowMidGain", 20);
    QCOMPARE(int(DialControl::iKnobValue), 63);
    QCOMPARE(storedPosition("Track1", "lowMidGain"), 63);
    QCOMPARE(display->text(), QStringLiteral("0"));

    // The other knobs are never held back.
    storePosition("Track1", "lowMidFreq", 10);
    // The double-click on the gain knob is still in force here, yet this drag works: 10 + 5 = 15.
    press("lowMidFreq", 50);
    move("lowMidFreq", 45);
    QCOMPARE(storedPosition("Track1", "lowMidFreq"), 15);

    // A new press ends the hold. The drag starts at 63, unaffected by the ignored moves, and
    // reaches 73, which shows (73 - 1) / 5 - 12 = 2.
    press("lowMidGain", 50);
    move("lowMidGain", 40);
    QCOMPARE(int(DialControl::iKnobValue), 73);
    QCOMPARE(storedPosition("Track1", "lowMidGain"), 73);
    QCOMPARE(display->text(), QStringLiteral("2"));
}

void TestDialControl::pairDragStoresUnderAllThreeKeys_data()
{
    QTest::addColumn<QString>("name");
    // Takes some knobs from each group, since the equalizer and compressor knobs write different
    // records.
    for (const char *name : {"highGain", "lowMidQ", "lowMidFreq", "highFreq", "threshold", "ratio", "release"})
        QTest::newRow(name) << name;
}

void TestDialControl::pairDragStoresUnderAllThreeKeys()
{
    QFETCH(QString, name);
    select("Track3_4");
    // The three keys start out different to show which one the drag reads: 40 + 12 = 52 comes from
    // the pair key, while the single channels would give 13 or 14.
    storePosition("Track3_4", name, 40);
    storePosition("Track3", name, 1);
    storePosition("Track4", name, 2);

    press(name, 50);
    move(name, 38);
    for (const char *key : {"Track3_4", "Track3", "Track4"}) {
        QCOMPARE(storedPosition(key, name), 52);
        QCOMPARE(storedValue(key, name), display->text());
    }
    // The record of the pair's odd channel; the even one only when linked.
    QCOMPARE(knob(name).recordField(3), 52);
    // init() cleared the link flag, so the record of channel 4 keeps its 0 although the store
    // under "Track4" was updated.
    QCOMPARE(knob(name).recordField(4), 0);
}

void TestDialControl::linkedPairRecordsFollow()
{
    // The flag alone makes the even channel's record follow; selecting the pair isn't enough.
    ChannelControl::setLinkedCh(kLinkCh5_6, true);
    select("Track5_6");
    press("highMidQ", 50);
    move("highMidQ", 10);
    // Nothing is stored, so the drag starts at the default: 36 + 40 = 76. Indexes 4 and 5 are
    // channels 5 and 6.
    QCOMPARE(int(ChannelControl::sEqParam[4].highMidQ), 76);
    QCOMPARE(int(ChannelControl::sEqParam[5].highMidQ), 76);
    press("attack", 50);
    move("attack", 40);
    // Attack starts at its default of 0, so ten pixels give 10 in both compressor records.
    QCOMPARE(int(ChannelControl::sCompParam[4].attack), 10);
    QCOMPARE(int(ChannelControl::sCompParam[5].attack), 10);
}

void TestDialControl::updatesAndGraphStatics()
{
    storePosition("Track1", "lowMidQ", 110);
    storePosition("Track1", "lowMidFreq", 100);
    storePosition("Track1", "lowFreq", 100);
    storePosition("Track1", "highGain", 100);
    storePosition("Track1", "threshold", 0);
    // Values that the stored positions wouldn't produce: Q 110 would give 6, and the two
    // frequencies at 100 would give 50 and 25. A write to the graph therefore shows.
    DrawEq::cLowMidQ = 1;
    DrawEq::cLowMidFreq = 7;
    DrawEq::cLowFreq = 3;

    // Q and mid-frequency copies leave the graph alone...
    controller->updateEqLowMidQ("Track1", "Track2");
    controller->updateEqLowMidFreq("Track1", "Track2");
    QCOMPARE(int(DrawEq::cLowMidQ), 1);
    QCOMPARE(int(DrawEq::cLowMidFreq), 7);
    QCOMPARE(storedValue("Track2", "lowMidQ"), QStringLiteral("16.00"));
    QCOMPARE(storedValue("Track2", "lowMidFreq"), QStringLiteral("6.5k"));
    // ...gain, low/high frequency and threshold copies write theirs.
    controller->updateEqLowFreq("Track1", "Track2");
    controller->updateEqHighGain("Track1", "Track2");
    controller->updateCompThreshold("Track1", "Track2");
    // 100 / 4 = 25 for the frequency, and (100 - 1) / 5 - 12 = 7 for the gain below.
    QCOMPARE(int(DrawEq::cLowFreq), 25);
    QCOMPARE(int(DrawEq::cHighGain), 7);
    QCOMPARE(int(DrawCompressor::cThreshold), 0);
    QCOMPARE(storedPosition("Track2", "highGain"), 100);
    QCOMPARE(storedValue("Track2", "highGain"), QStringLiteral("7"));
    // Nothing is drawn by a copy.
    QCOMPARE(display->text(), QString());
}

// With "none" selected, press, move and double-click must leave both the records and the store
// alone.
void TestDialControl::noSelectionTouchesNothing()
{
    select("none");
    press("lowGain", 50);
    move("lowGain", 30);
    controller->doubleClickHighGainKnob();
    press("threshold", 50);
    move("threshold", 20);
    // The zeros come from init(). A drag that went through would have left 61 + 20 = 81 in a
    // lowGain.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(int(ChannelControl::sEqParam[i].lowGain), 0);
        QCOMPARE(int(ChannelControl::sEqParam[i].highGain), 0);
        QCOMPARE(int(ChannelControl::sCompParam[i].threshold), 0);
    }
    // Track keys are group names in the settings file, so a write for "none" would show up as a
    // group.
    QVERIFY(!settingsFile().childGroups().contains(QStringLiteral("none")));
}

void TestDialControl::lowCut_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("trackType");
    QTest::addColumn<QStringList>("keys");  // where flag and low gain go
    QTest::addColumn<QStringList>("others"); // left alone

    // A single channel writes its own key only, not its neighbour's or the pair's.
    QTest::newRow("single channel") << "Track5" << int(kTrackOdd) << QStringList{"Track5"}
                                    << QStringList{"Track6", "Track5_6"};
    // A linked pair writes the pair key and both channel keys, so each can be reloaded on its own.
    QTest::newRow("linked pair") << "Track1_2" << int(kTrackStereo)
                                 << QStringList{"Track1_2", "Track1", "Track2"} << QStringList{"Track3"};
}

void TestDialControl::lowCut()
{
    QFETCH(QString, selected);
    QFETCH(int, trackType);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, others);

    select(selected);
    // Starts with a gain of +7 dB and frequency position 40. The gain must change under keys and
    // stay under others.
    for (const QString &k : keys + others) {
        storePosition(k, "lowGain", 100);
        storePosition(k, "lowFreq", 40);
    }
    // clicked_lcf() gets its track from this object, so the type and both track names are set
    // before the first click.
    ChannelControl channels;
    channels.trackType = trackType;
    // A pair is also given the name of its odd channel; a single channel uses the selected key for
    // both names.
    channels.monoTrack = trackType == kTrackStereo ? ChannelControl::exChangeToMonoOdd(selected) : selected;
    channels.stereoTrack = selected;
    // Separate widgets for the frequency, owned by editor, so cleanup() frees them.
    QLabel *freqDisplay = new QLabel(editor);
    DialControl *freqKnob = new DialControl(editor);

    // The main window's order for one click of the low-cut button.
    for (bool on : {true, false}) {
        // The controller has one pair of label pointers for both knobs. They must point at the
        // gain widgets before setLowCutFilterGain() and at the frequency widgets before
        // setLowCutFilterFreq(), or one knob would be drawn over the other.
        controller->setLowCutFilterStatus(on);
        channels.clicked_lcf(on);
        controller->knobLabel = knobWidget;
        controller->displayLabel = display;
        controller->setLowCutFilterGain();
        controller->knobLabel = freqKnob;
        controller->displayLabel = freqDisplay;
        controller->setLowCutFilterFreq();

        QCOMPARE(DrawEq::bLowCutFilter, on);
        // Expected for on and off alike: switching the filter off leaves the gain at -12 and
        // doesn't bring the earlier position back.
        QCOMPARE(int(DrawEq::cLowGain), -12);
        QCOMPARE(display->text(), QStringLiteral("-12"));
        QCOMPARE(frameShown(), 0);
        QCOMPARE(freqDisplay->text(), QStringLiteral("175"));
        // Position 40 is step 40 / 4 = 10 of the low frequency scale, shown as "175".
        QCOMPARE(int(DrawEq::cLowFreq), 10);
        // A reload reads the channel keys: they hold what the panel shows.
        for (const QString &k : keys) {
            QCOMPARE(dm.getEqLowCutFilter(k), on);
            // Position 0 is what the display shows as "-12", so a reload gives the same picture.
            QCOMPARE(int(dm.getEqLowGainPosition(k)), 0);
            QCOMPARE(storedValue(k, "lowGain"), QStringLiteral("-12"));
            // The frequency is redrawn from the store, and its stored position isn't changed by
            // the filter.
            QCOMPARE(int(dm.getEqLowFreqPosition(k)), 40);
        }
        for (const QString &k : others) {
            // The flag was never stored for these keys after init() cleared the file, and a
            // missing flag reads as false.
            QCOMPARE(dm.getEqLowCutFilter(k), false);
            QCOMPARE(int(dm.getEqLowGainPosition(k)), 100);
        }
    }
}

// Creates the QApplication that the widgets and pixmaps need, then runs the slots of the class.
QTEST_MAIN(TestDialControl)
#include "test_dialcontrol.moc"
