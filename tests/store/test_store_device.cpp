// The store in front of the real device proxy and one simulated unit: which
// device targets each operation reaches with which value, that the settings
// file already holds a change when the unit sees it, the EQ and compressor
// records as the unit receives them, device facts, meters and presence.
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "datamanager.h"
#include "fullsettings.h"
#include "testtiming.h"
#include "unitsim.h"

// One unit, plugged in before the store's proxy starts discovery.
static unitsim::Testbed testbed(1);

namespace {

using unitsim::kUnset;

unitsim::Unit &unit()
{
    return testbed.unit(0);
}

// A device target: group 4 input 1..16, group 2 stereo bus 1..2.
struct Target {
    int group;
    int number;
};
bool operator==(const Target &a, const Target &b)
{
    return a.group == b.group && a.number == b.number;
}

const unitsim::Channel &channelOf(const unitsim::MixerState &m, const Target &t)
{
    return t.group == 2 ? m.bus[t.number - 1] : m.inputs[t.number - 1];
}

std::vector<Target> allTargets()
{
    std::vector<Target> all;
    for (int n = 1; n <= 16; ++n)
        all.push_back({4, n});
    all.push_back({2, 1});
    all.push_back({2, 2});
    return all;
}

int field(const unitsim::Channel &c, const QString &what)
{
    if (what == "fader")
        return c.fader;
    if (what == "pan")
        return c.pan;
    if (what == "mute")
        return c.mute;
    if (what == "solo")
        return c.solo;
    return c.phase;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Target>)

class TestStoreDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void identity();
    void flagTargets_data();
    void flagTargets();
    void faderTargets_data();
    void faderTargets();
    void panTargets_data();
    void panTargets();
    void routing_data();
    void routing();
    void switches();
    void fileHoldsTheChangeBeforeTheUnitSeesIt_data();
    void fileHoldsTheChangeBeforeTheUnitSeesIt();
    void eqBands();
    void eqGainOutOfRange();
    void compressor();
    void reloadSendsAgain();
    void levelMeters();
    void failedMeterReadWritesNothing();
    void gainReduction();
    void unplugAndReturn();

private:
    // Runs op, then switches true bypass (sent every time, never held back)
    // and waits for the unit to see it: the worker carries requests out in
    // order, so whatever op sent has reached the unit by then. Four rounds,
    // because a request held back while another of its kind is in flight
    // leaves only when that one's result is back. Returns the mixer before
    // and after.
    bool settle(const std::function<void()> &op, unitsim::MixerState *before,
                unitsim::MixerState *after);

    QTemporaryDir dir;
    std::unique_ptr<DataManager> store;
    bool marker = false;
};

void TestStoreDevice::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // A file with every key present, as after long use: each write then
    // takes as long as it ever does.
    const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME).fileName();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(storetest::settingsText()) > 0);
    file.close();
    store = std::make_unique<DataManager>();
    // Presence is one poll behind: the second poll after start sees the unit.
    QTRY_VERIFY(store->queryExistDevice());
}

bool TestStoreDevice::settle(const std::function<void()> &op, unitsim::MixerState *before,
                             unitsim::MixerState *after)
{
    *before = unit().mixer();
    op();
    for (int round = 0; round < 4; ++round) {
        marker = !marker;
        const bool on = marker;
        store->setMixerTrueBypass(on);
        if (!testtime::waitFor([&] { return unit().mixer().trueBypass == int(on); }, 5000))
            return false;
        // Every result of an earlier request was posted before the switch
        // went out; take them in, so held-back requests leave now. (The
        // wait above may return at once without handling any event.)
        QCoreApplication::processEvents();
    }
    *after = unit().mixer();
    return after->rejected.empty();
}

void TestStoreDevice::identity()
{
    // Read on the main thread when the store was built.
    QCOMPARE(store->getFirmVersion(), QStringLiteral("1.02 0007"));
    QCOMPARE(store->getDeviceName(), QStringLiteral("Mox-Tessor"));
    // The held name is handed out once; until the fresh reading is in, none.
    QCOMPARE(store->getDeviceName(), QStringLiteral("No Device"));
    QVERIFY(testtime::waitFor([&] { return store->getDeviceName() == "Mox-Tessor"; }));

    unitsim::UnitOptions opts = unit().options();
    opts.productName = QStringLiteral("Mox-Tess\u00f6r").toUtf8();
    opts.firmwareVersion = 1234;
    opts.build = 56789;
    unit().setOptions(opts);
    QVERIFY(testtime::waitFor(
        [&] { return store->getDeviceName() == QStringLiteral("Mox-Tess\u00f6r"); }));
    QTRY_COMPARE(store->getFirmVersion(), QStringLiteral("12.34 56789"));
    QCOMPARE(store->getSoftwareVersion(), QStringLiteral("2.10 0048"));
    // The simulated unit has no sound card.
    QCOMPARE(store->getSampleRate(), QStringLiteral("No Device"));
}

void TestStoreDevice::flagTargets_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::vector<Target>>("targets");
    using V = std::vector<Target>;
    QTest::newRow("phase of a channel") << "phase" << "Track3" << V{{4, 3}};
    QTest::newRow("phase of a pair key") << "phase" << "Track1_2" << V{};
    QTest::newRow("phase of a linked channel") << "phase" << "Track1_2_L" << V{};
    QTest::newRow("phase of Master") << "phase" << "Master" << V{};
    QTest::newRow("solo of a channel") << "solo" << "Track5" << V{{4, 5}};
    QTest::newRow("solo of a pair") << "solo" << "Track3_4" << V{{4, 3}, {4, 4}};
    QTest::newRow("solo of no track") << "solo" << "none" << V{};
    QTest::newRow("mute of a channel") << "mute" << "Track9" << V{{4, 9}};
    QTest::newRow("mute of a pair") << "mute" << "Track7_8" << V{{4, 7}, {4, 8}};
    QTest::newRow("mute of Master") << "mute" << "Master" << V{{2, 1}, {2, 2}};
    QTest::newRow("mute of a linked channel") << "mute" << "Track7_8_R" << V{};
}

// Each flag reaches exactly its targets, and the file holds it.
void TestStoreDevice::flagTargets()
{
    QFETCH(QString, flag);
    QFETCH(QString, key);
    QFETCH(std::vector<Target>, targets);
    for (const bool on : {true, false}) {
        unitsim::MixerState before, after;
        QVERIFY(settle(
            [&] {
                if (flag == "phase")
                    store->notifyTrackPhase(key, on);
                else if (flag == "solo")
                    store->notifyTrackSolo(key, on);
                else
                    store->notifyTrackMute(key, on);
            },
            &before, &after));
        for (const Target &t : allTargets()) {
            const bool targeted = std::find(targets.begin(), targets.end(), t) != targets.end();
            const auto &b = channelOf(before, t);
            const auto &a = channelOf(after, t);
            const QString where = QStringLiteral("group %1 number %2").arg(t.group).arg(t.number);
            if (targeted) {
                QVERIFY2(field(a, flag) == int(on), qPrintable(where));
                QVERIFY2(a.commands == b.commands + 1, qPrintable(where));
            } else {
                QVERIFY2(a.commands == b.commands, qPrintable(where));
            }
        }
        const bool stored = flag == "phase" ? store->getTrackPhase(key)
                            : flag == "solo" ? store->getTrackSolo(key)
                                             : store->getTrackMute(key);
        QCOMPARE(stored, on);
    }
}

void TestStoreDevice::faderTargets_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<std::vector<Target>>("targets");
    using V = std::vector<Target>;
    QTest::newRow("0 dB") << "Track1" << "0" << 0 << V{{4, 1}};
    QTest::newRow("pair") << "Track3_4" << "-20" << -20 << V{{4, 3}, {4, 4}};
    QTest::newRow("Master to minus infinity") << "Master" << "infinity " << -127 << V{{2, 1}, {2, 2}};
    QTest::newRow("top") << "Track2" << "6" << 6 << V{{4, 2}};
    // Texts the panel never writes, as a corrupt file would hand them on.
    QTest::newRow("infinity without its blank") << "Track5" << "infinity" << -127 << V{{4, 5}};
    QTest::newRow("above the top is clamped") << "Track6" << "250" << 6 << V{{4, 6}};
    QTest::newRow("-129 is clamped") << "Track7" << "-129" << -127 << V{{4, 7}};
    QTest::newRow("no number is 0 dB") << "Track8" << "loud" << 0 << V{{4, 8}};
    QTest::newRow("no such pair") << "Track8_9" << "-3" << -3 << V{};
    QTest::newRow("phase key") << "Track1_2_L" << "-3" << -3 << V{};
}

void TestStoreDevice::faderTargets()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(std::vector<Target>, targets);
    unitsim::MixerState before, after;
    // From a different level first, so the value is a change for the proxy.
    QVERIFY(settle([&] { store->notifyTrackFader(key, 160, "-1"); }, &before, &after));
    QVERIFY(settle([&] { store->notifyTrackFader(key, 190, text); }, &before, &after));
    for (const Target &t : allTargets()) {
        const bool targeted = std::find(targets.begin(), targets.end(), t) != targets.end();
        if (targeted)
            QCOMPARE(channelOf(after, t).fader, level);
        else
            QCOMPARE(channelOf(after, t).commands, channelOf(before, t).commands);
    }
    QCOMPARE(int(store->getTrackFaderPosition(key)), 190);
    QCOMPARE(store->getTrackFaderValue(key), text);
}

void TestStoreDevice::panTargets_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("input"); // 0: nothing reaches the unit
    QTest::addColumn<int>("pan");
    QTest::newRow("L10 on an odd channel") << "Track1" << 10 << "L10" << 1 << -64;
    QTest::newRow("R20 on an even channel") << "Track2" << 99 << "R20" << 2 << 127;
    QTest::newRow("R19") << "Track11" << 39 << "R19" << 11 << 121;
    QTest::newRow("centre") << "Track12" << 79 << "C" << 12 << 0;
    QTest::newRow("pair key") << "Track1_2" << 20 << "C" << 0 << 0;
    // A label of no position must not move the pan at all.
    QTest::newRow("no label") << "Track3" << 20 << "X" << 0 << 0;
}

void TestStoreDevice::panTargets()
{
    QFETCH(QString, key);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(int, input);
    QFETCH(int, pan);
    unitsim::MixerState before, after;
    QVERIFY(settle([&] { store->notifyTrackPan(key, 0, "L20"); }, &before, &after));
    QVERIFY(settle([&] { store->notifyTrackPan(key, position, label); }, &before, &after));
    for (int n = 1; n <= 16; ++n) {
        if (n == input)
            QCOMPARE(after.input(n).pan, pan);
        else
            QCOMPARE(after.input(n).commands, before.input(n).commands);
    }
    QCOMPARE(int(store->getTrackPanPosition(key, kTrackOdd)), position);
    QCOMPARE(store->getTrackPanValue(key), label);
}

void TestStoreDevice::routing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("lineOut"); // 0: nothing reaches the unit
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("readBack");
    QTest::newRow("computer 3 to line out 3") << "LineOut3" << 4 << 3 << 3 << 3 << 4;
    QTest::newRow("stereo bus left to line out 1") << "LineOut1" << 0 << 1 << 2 << 1 << 0;
    QTest::newRow("stereo bus right to line out 2") << "LineOut2" << 1 << 2 << 2 << 2 << 1;
    QTest::newRow("computer 8 to line out 8") << "LineOut8" << 9 << 8 << 3 << 8 << 9;
    // An index that names no source sends nothing and reads as the default.
    QTest::newRow("index 10") << "LineOut5" << 10 << 0 << 0 << 0 << 6;
    QTest::newRow("index 255") << "LineOut6" << 255 << 0 << 0 << 0 << 7;
    QTest::newRow("no line output") << "LineOut9" << 3 << 0 << 0 << 0 << 3;
}

void TestStoreDevice::routing()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(int, lineOut);
    QFETCH(int, group);
    QFETCH(int, number);
    QFETCH(int, readBack);
    unitsim::MixerState before, after;
    QVERIFY(settle([&] { store->notifyLineOutSetting(key, uchar(index)); }, &before, &after));
    if (lineOut) {
        QCOMPARE(after.lineOut[lineOut - 1].group, group);
        QCOMPARE(after.lineOut[lineOut - 1].number, number);
        QCOMPARE(after.routings, before.routings + 1);
    } else {
        QCOMPARE(after.routings, before.routings);
    }
    QCOMPARE(int(store->getLineOutSetting(key)), readBack);
}

void TestStoreDevice::switches()
{
    for (const bool on : {true, false, false}) {
        store->setMixerTrueBypass(on);
        QTRY_COMPARE(unit().mixer().trueBypass, int(on));
        QCOMPARE(store->getMixerTrueBypass(), on);
        store->notifyComputerOutToStereoBus(!on);
        QTRY_COMPARE(unit().mixer().sendStereoBus, int(!on));
        QCOMPARE(store->getComputerOutToStereoBus(), !on);
    }
}

void TestStoreDevice::fileHoldsTheChangeBeforeTheUnitSeesIt_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("items");   // as the unit receives them
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("fileLine"); // what the file holds by then
    QTest::newRow("fader") << "fader" << QByteArray("62 02 0b 81 02 ec") << QByteArray("Track11") << QByteArray("Fader_value=-20");
    QTest::newRow("pan") << "pan" << QByteArray("62 02 0b 82 02 c0") << QByteArray("Track11") << QByteArray("Pan_value=L10");
    QTest::newRow("mute") << "mute" << QByteArray("62 02 0b 83 02 01") << QByteArray("Track11") << QByteArray("Mute=true");
    QTest::newRow("solo") << "solo" << QByteArray("62 02 0b 84 02 01") << QByteArray("Track11") << QByteArray("Solo=true");
    QTest::newRow("phase") << "phase" << QByteArray("62 02 0b 85 02 01") << QByteArray("Track11") << QByteArray("Phase=true");
    QTest::newRow("routing") << "routing" << QByteArray("62 02 06 41 01 61 02 01 62 02 04 42 01")
                             << QByteArray("LineOut4") << QByteArray("LineOutSettings=7");
}

void TestStoreDevice::fileHoldsTheChangeBeforeTheUnitSeesIt()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, items);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, fileLine);
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME)
                             .fileName();
    QMutex mutex;
    int seen = 0;
    int held = 0;
    testbed.setLogListener([&](const QString &line) {
        if (!line.contains(" OUT ") || !line.toLatin1().contains(items))
            return;
        QFile f(path);
        const bool holds = f.open(QIODevice::ReadOnly)
                           && storetest::sectionLines(f.readAll(), group).contains(fileLine);
        QMutexLocker lock(&mutex);
        ++seen;
        held += holds;
    });
    unitsim::MixerState before, after;
    const bool done = settle(
        [&] {
            if (operation == "fader")
                store->notifyTrackFader("Track11", 200, "-20");
            else if (operation == "pan")
                store->notifyTrackPan("Track11", 10, "L10");
            else if (operation == "mute")
                store->notifyTrackMute("Track11", true);
            else if (operation == "solo")
                store->notifyTrackSolo("Track11", true);
            else if (operation == "phase")
                store->notifyTrackPhase("Track11", true);
            else
                store->notifyLineOutSetting("LineOut4", 7);
        },
        &before, &after);
    testbed.setLogListener(nullptr);
    QVERIFY(done);
    QMutexLocker lock(&mutex);
    QVERIFY(seen >= 1);
    QCOMPARE(held, seen);
}

void TestStoreDevice::eqBands()
{
    EqParameter p{};
    p.eqOn = true;
    p.channel = 6;
    p.lowGain = 10;
    p.lowFreq = 20;
    p.lowMidGain = 30;
    p.lowMidFreq = 40;
    p.lowMidQ = 50;
    p.highMidGain = 60;
    p.highMidFreq = 70;
    p.highMidQ = 80;
    p.highGain = 90;
    p.highFreq = 100;
    for (const BandType band : {kBandLow, kBandLowMid, kBandHighMid, kBandHigh})
        store->sendEqParam(band, p);
    const int expected[4][3] = {{1, 5, 255}, {5, 20, 2}, {11, 35, 4}, {17, 57, 255}};
    for (int b = 0; b < 4; ++b) {
        QTRY_COMPARE(unit().mixer().input(6).eq[b].gain, expected[b][0]);
        QCOMPARE(unit().mixer().input(6).eq[b].freq, expected[b][1]);
        QCOMPARE(unit().mixer().input(6).eq[b].q, expected[b][2]);
        QCOMPARE(unit().mixer().input(6).eq[b].on, 1);
    }

    // The EQ switched off still sends the band, with on = 0; the default
    // and the double-click position are both 0 dB.
    p.eqOn = false;
    p.lowMidGain = 63;
    store->sendEqParam(kBandLowMid, p);
    QTRY_COMPARE(unit().mixer().input(6).eq[1].on, 0);
    QCOMPARE(unit().mixer().input(6).eq[1].gain, 12);

    // Low cut: the low band's gain goes out as 255.
    p.lowGain = 255;
    store->sendEqParam(kBandLow, p);
    QTRY_COMPARE(unit().mixer().input(6).eq[0].gain, 255);
    QCOMPARE(unit().mixer().input(6).eq[0].freq, 5);
    QCOMPARE(unit().mixer().input(6).eq[0].q, 255);

    // No such band: nothing is sent.
    unitsim::MixerState before, after;
    QVERIFY(settle([&] { store->sendEqParam(static_cast<BandType>(4), p); }, &before, &after));
    QCOMPARE(after.input(6).commands, before.input(6).commands);
}

// A corrupt position on another band must not reach the unit as 255, the
// low-cut marker; out-of-range positions are 0 dB.
void TestStoreDevice::eqGainOutOfRange()
{
    EqParameter p{};
    p.eqOn = true;
    p.channel = 7;
    p.lowGain = 61;
    p.lowMidGain = 255;
    p.highMidGain = 200;
    p.highGain = 255;
    for (const BandType band : {kBandLowMid, kBandHighMid, kBandHigh})
        store->sendEqParam(band, p);
    QTRY_COMPARE(unit().mixer().input(7).eq[3].gain, 12);
    QCOMPARE(unit().mixer().input(7).eq[1].gain, 12);
    QCOMPARE(unit().mixer().input(7).eq[2].gain, 12);
}

void TestStoreDevice::compressor()
{
    CompParameter c{};
    c.compOn = true;
    c.channel = 9;
    store->sendCompParam(c);
    QTRY_COMPARE(unit().mixer().input(9).comp.on, 1);
    auto comp = unit().mixer().input(9).comp;
    QCOMPARE(int(static_cast<signed char>(comp.threshold)), -32);
    QCOMPARE(comp.ratio, 10);
    QCOMPARE(comp.attack, 2);
    QCOMPARE(comp.release, 1);
    QCOMPARE(comp.gain, 0);
    QCOMPARE(comp.link, 1);

    c = CompParameter{true, true, 10, 127, 127, 127, 127, 127};
    store->sendCompParam(c);
    QTRY_COMPARE(unit().mixer().input(10).comp.link, 3);
    comp = unit().mixer().input(10).comp;
    QCOMPARE(int(static_cast<signed char>(comp.threshold)), 0);
    QCOMPARE(comp.ratio, 255);
    QCOMPARE(comp.attack, 200);
    QCOMPARE(comp.release, 100);
    QCOMPARE(comp.gain, 20);

    // A corrupt release position stays inside the unit's range.
    c = CompParameter{false, true, 9, 40, 30, 12, 9, 255};
    store->sendCompParam(c);
    QTRY_COMPARE(unit().mixer().input(9).comp.on, 0);
    comp = unit().mixer().input(9).comp;
    QCOMPARE(comp.release, 100);
    QCOMPARE(comp.link, 2);
    QCOMPARE(int(static_cast<signed char>(comp.threshold)), -22);
    QCOMPARE(comp.ratio, 20);
    QCOMPARE(comp.gain, 2);
    QCOMPARE(comp.attack, 20);
}

// The proxy drops a value equal to the last one sent, until the store has
// it forget what it sent.
void TestStoreDevice::reloadSendsAgain()
{
    store->notifyTrackFader("Track10", 170, "-9");
    QTRY_COMPARE(unit().mixer().input(10).fader, -9);
    unitsim::MixerState before, after;
    QVERIFY(settle([&] { store->notifyTrackFader("Track10", 170, "-9"); }, &before, &after));
    QCOMPARE(after.input(10).commands, before.input(10).commands);
    QVERIFY(settle(
        [&] {
            store->initializeParameterForMoxDevice();
            store->notifyTrackFader("Track10", 170, "-9");
        },
        &before, &after));
    QCOMPARE(after.input(10).commands, before.input(10).commands + 1);
}

void TestStoreDevice::levelMeters()
{
    unit().setLevel(4, 1, 1000);
    unit().setLevel(4, 5, 32769);
    unit().setLevel(4, 16, 32768);
    unit().setLevel(2, 1, 111);
    unit().setLevel(2, 2, 222);
    levelMeter meters[18];
    auto read = [&] {
        for (levelMeter &m : meters)
            m = levelMeter{nullptr, nullptr, 7, 3, 0};
        return store->getLevelMeter(meters) && meters[0].level == 1000;
    };
    QVERIFY(testtime::waitFor(read));
    QCOMPARE(int(meters[4].level), 0); // above full scale
    QCOMPARE(int(meters[15].level), 32768);
    QCOMPARE(int(meters[16].level), 111);
    QCOMPARE(int(meters[17].level), 222);
    for (const levelMeter &m : meters)
        QCOMPARE(int(m.hold), 3);
}

void TestStoreDevice::failedMeterReadWritesNothing()
{
    levelMeter meters[18];
    unit().setLevel(4, 2, 2000);
    bool failed = false;
    bool untouched = true;
    auto read = [&] {
        for (levelMeter &m : meters)
            m = levelMeter{nullptr, nullptr, 7, 0, 0};
        if (store->getLevelMeter(meters))
            return false;
        failed = true;
        for (const levelMeter &m : meters)
            untouched = untouched && m.level == 7;
        return true;
    };
    unit().failNext(20);
    QVERIFY(testtime::waitFor(read));
    QVERIFY(failed);
    QVERIFY(untouched);
    QVERIFY(testtime::waitFor([&] { return store->getLevelMeter(meters) && meters[1].level == 2000; }));
}

void TestStoreDevice::gainReduction()
{
    unit().setGainReduction(3, 500);
    unsigned short level = 0;
    QVERIFY(testtime::waitFor([&] { return store->getGrMeter(3, &level) && level == 500; }));
    level = 1;
    QVERIFY(!store->getGrMeter(17, &level));
    QVERIFY(!store->getGrMeter(0, &level));
    QCOMPARE(int(level), 1);
}

// After an unplug the first failed meter reading has the store drop the
// device, and presence follows; once the unit is back it is found again.
void TestStoreDevice::unplugAndReturn()
{
    levelMeter meters[18];
    QVERIFY(testtime::waitFor([&] { return store->getLevelMeter(meters); }));
    const QString firmware = store->getFirmVersion();
    unit().unplug();
    QVERIFY(testtime::waitFor([&] { return !store->getLevelMeter(meters); }));
    QVERIFY(!store->deselect());
    // As the main window's meter tick does: drop the device whenever a
    // meter reading fails, until presence reports the unit gone.
    QVERIFY(testtime::waitFor(
        [&] {
            if (!store->queryExistDevice())
                return true;
            if (!store->getLevelMeter(meters))
                store->deselect();
            return false;
        },
        10000));
    QVERIFY(testtime::waitFor([&] { return store->getDeviceName() == "No Device"; }));
    // The firmware text keeps the last version read.
    QCOMPARE(store->getFirmVersion(), firmware);

    unit().plug();
    QTRY_VERIFY_WITH_TIMEOUT(store->queryExistDevice(), 10000);
    store->initializeParameterForMoxDevice();
    store->notifyTrackMute("Master", true);
    QTRY_COMPARE(unit().mixer().bus[1].mute, 1);
    QCOMPARE(unit().mixer().bus[0].mute, 1);
}

QTEST_GUILESS_MAIN(TestStoreDevice)
#include "test_store_device.moc"
