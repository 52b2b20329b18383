// The caching proxy against the simulated unit: coalescing, the order in
// which marked targets go out, dropped values, refused targets, reads that
// answer one request behind, and presence through unplug and re-plug.
#include <cstring>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "devicetest.h"
#include "qmoxdevice.h"
#include "testtiming.h"
#include "unitsim.h"

using namespace devicetest;

namespace {

const QByteArray kName = "Mox-Tessor Proxy";

const moxmsg_data_ch_t IN = MOXMSG_DATA_CH_INPUT;
const moxmsg_data_ch_t BUS = MOXMSG_DATA_CH_STEREOBUS;
const moxmsg_data_ch_t OUT = MOXMSG_DATA_CH_LINEOUT;

const moxctl_meter_info_t *findMeter(const moxctl_meter_info_t *m, int group, int number)
{
    for (int i = 0; i < MOXCTL_METER_COUNT; ++i)
        if (m[i].ch_type == group && m[i].ch_no == number)
            return &m[i];
    return nullptr;
}

// Parameter commands only (no ready polls, information, meter reads).
int paramCount(unitsim::Unit &unit)
{
    int n = 0;
    for (const QByteArray &msg : unit.outMessages()) {
        const auto its = items(msg);
        if (its.empty())
            continue;
        bool read = false;
        for (const Item &it : its)
            if (it.tag == 0x31 || it.tag == 0x71 || it.tag == 0xB1)
                read = true;
        if (!read)
            ++n;
    }
    return n;
}

} // namespace

class TestDeviceProxy : public QObject
{
    Q_OBJECT

    std::unique_ptr<unitsim::Testbed> bed;
    unitsim::Unit *unit = nullptr;
    std::unique_ptr<QMoxDevice> proxy;
private slots:
    void initTestCase();
    void startupAnswersOneBehind();
    void eachKindReachesUnitOnceUntilInitialized_data();
    void eachKindReachesUnitOnceUntilInitialized();
    void burstWhileInFlightEndsAsOneRequestWithLatestValue();
    void markedTargetsGoInTableOrder_data();
    void markedTargetsGoInTableOrder();
    void eqResultSendsFirstMarkedBandOfEveryInput();
    void invalidTargetsRefusedWithoutTransfer_data();
    void invalidTargetsRefusedWithoutTransfer();
    void failedTransactionBecomesKindResult();
    void switchesSentEveryTime();
    void queuedRequestsCarriedOutInOrderWithPause();
    void readsAskedAgainFollowOnce();
    void meterAndGainReductionReads();
    void debugTextCrossesThreads();
    void presenceThroughUnplugFailedMeterDeselectAndReplug();
    void deadHandleAfterReplugIsOpenedAgainAndReloaded();
    void absenceAnsweredInABurstIsStillReported();
    void cleanupTestCase();
};

void TestDeviceProxy::initTestCase()
{
    QVERIFY(unitsim::inMockEnvironment());
    unitsim::UnitOptions opts;
    opts.firmwareVersion = 210;
    opts.build = 48;
    opts.productName = kName;
    // The unit must exist before USB discovery starts in the proxy.
    bed.reset(new unitsim::Testbed(1, opts));
    unit = &bed->unit(0);
}

void TestDeviceProxy::startupAnswersOneBehind()
{
    proxy.reset(new QMoxDevice());
    // Nothing has been answered by the device thread yet: every read gives
    // what construction left.
    QCOMPARE(proxy->is_selected(), false);

    unsigned short version = 0, build = 0;
    QVERIFY(proxy->get_version(&version));
    QVERIFY(proxy->get_build(&build));
    QCOMPARE(version, uint16_t(210)); // read on this thread at construction
    QCOMPARE(build, uint16_t(48));

    QSignalSpy nameSpy(proxy.get(), &QMoxDevice::sig_get_product_name);
    std::string name = "x";
    QCOMPARE(proxy->get_product_name(name), false); // no reply yet
    QCOMPARE(name, std::string("x") + kName.toStdString());
    std::string again;
    proxy->get_product_name(again);
    QCOMPARE(again, std::string()); // handed out once
    QCOMPARE(nameSpy.count(), 1);    // the second call only asks once more

    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    std::memset(m, 0xAA, sizeof(m));
    uchar num = 77;
    QCOMPARE(proxy->get_meter(m, MOXCTL_METER_COUNT, &num), false);
    QCOMPARE(num, uchar(0));
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(m[i].ch_type, int32_t(4));
        QCOMPARE(int(m[i].ch_no), i + 1);
        QCOMPARE(int(m[i].meter), 0);
    }
    QCOMPARE(m[16].ch_type, int32_t(2));
    QCOMPARE(int(m[16].ch_no), 1);
    QCOMPARE(m[17].ch_type, int32_t(2));
    QCOMPARE(int(m[17].ch_no), 2);

    unsigned short level = 99;
    QCOMPARE(proxy->get_grmeter(IN, 5, &level), false);
    QCOMPARE(int(level), 0);

    QVERIFY(settle(*proxy));
    QCOMPARE(proxy->is_selected(), true); // the first call after the answer
    QCOMPARE(proxy->deselect(), false);   // only the worker's answer is stored
    // Re-select at once so the rest runs with a unit.
    proxy->is_selected();
    QVERIFY(settle(*proxy));
    QCOMPARE(proxy->is_selected(), true);

    // Every name reply refills the held name, which is handed out once.
    std::string fresh;
    QTRY_VERIFY(proxy->get_product_name(fresh) && !fresh.empty());
    QCOMPARE(fresh, kName.toStdString());
}

namespace {

struct KindRow {
    const char *signal;
    int tag; // item carrying the kind's value
    std::function<bool(QMoxDevice &)> set;
    std::function<bool(const unitsim::MixerState &)> applied;
};

std::vector<KindRow> kindRows()
{
    return {
        {SIGNAL(sig_set_fader(int, uchar, uchar)), 0x81,
         [](QMoxDevice &p) { return p.set_fader(IN, 3, 0xF6); },
         [](const unitsim::MixerState &s) { return s.input(3).fader == -10; }},
        {SIGNAL(sig_set_fader(int, uchar, uchar)), 0x81,
         [](QMoxDevice &p) { return p.set_fader(BUS, 2, 5); },
         [](const unitsim::MixerState &s) { return s.bus[1].fader == 5; }},
        {SIGNAL(sig_set_pan(int, uchar, uchar)), 0x82,
         [](QMoxDevice &p) { return p.set_pan(IN, 4, 0x81); },
         [](const unitsim::MixerState &s) { return s.input(4).pan == -127; }},
        {SIGNAL(sig_set_mute(int, uchar, bool)), 0x83,
         [](QMoxDevice &p) { return p.set_mute(BUS, 1, true); },
         [](const unitsim::MixerState &s) { return s.bus[0].mute == 1; }},
        {SIGNAL(sig_set_solo(int, uchar, bool)), 0x84,
         [](QMoxDevice &p) { return p.set_solo(IN, 6, true); },
         [](const unitsim::MixerState &s) { return s.input(6).solo == 1; }},
        {SIGNAL(sig_set_phase(int, uchar, bool)), 0x85,
         [](QMoxDevice &p) { return p.set_phase(IN, 7, true); },
         [](const unitsim::MixerState &s) { return s.input(7).phase == 1; }},
        {SIGNAL(sig_set_eq(int, uchar, uchar, int, uchar, uchar, uchar)), 0x51,
         [](QMoxDevice &p) {
             return p.set_eq(IN, 8, 1, MOXMSG_DATA_EQ_BAND_HIGHMID, 40, 50, 60);
         },
         [](const unitsim::MixerState &s) {
             const unitsim::EqBand &b = s.input(8).eq[2];
             return b.gain == 40 && b.freq == 50 && b.q == 60 && b.on == 1;
         }},
        {SIGNAL(sig_set_comp(int, uchar, uchar, uchar, uchar, uchar, uchar, uchar, int)), 0x91,
         [](QMoxDevice &p) {
             return p.set_comp(IN, 9, 1, 10, 5, 20, 30, 7, MOXMSG_DATA_CH_TYPE_LINK_ODD);
         },
         [](const unitsim::MixerState &s) {
             const unitsim::Compressor &c = s.input(9).comp;
             return c.threshold == 10 && c.ratio == 5 && c.attack == 20 && c.release == 30 &&
                    c.gain == 7 && c.link == 2 && c.on == 1;
         }},
        {SIGNAL(sig_set_assign_ch(int, uchar, int, uchar)), 0x43,
         [](QMoxDevice &p) { return p.set_assign_ch(MOXMSG_DATA_CH_COMPUTER, 4, OUT, 6); },
         [](const unitsim::MixerState &s) {
             return s.lineOut[5].group == 3 && s.lineOut[5].number == 4;
         }},
    };
}

} // namespace

void TestDeviceProxy::eachKindReachesUnitOnceUntilInitialized_data()
{
    QTest::addColumn<int>("row");
    const char *names[] = {"fader input", "fader bus right", "pan", "mute bus left", "solo",
                           "phase", "eq", "compressor", "routing"};
    for (int i = 0; i < int(kindRows().size()); ++i)
        QTest::newRow(names[i]) << i;
}

void TestDeviceProxy::eachKindReachesUnitOnceUntilInitialized()
{
    QFETCH(int, row);
    const KindRow k = kindRows()[size_t(row)];
    QVERIFY(settle(*proxy));
    proxy->initializeParameter(); // every kind idle, nothing cached
    const int before = int(commands(*unit, k.tag).size());
    QSignalSpy spy(proxy.get(), k.signal);
    QVERIFY(spy.isValid());

    k.set(*proxy);
    QCOMPARE(spy.count(), 1);
    QTRY_VERIFY(k.applied(unit->mixer()));
    QVERIFY(settle(*proxy));

    // The same value again: dropped, and the kind's last result is reported.
    QCOMPARE(k.set(*proxy), true);
    QCOMPARE(spy.count(), 1);

    // After a reload every value goes out again, even an unchanged one.
    proxy->initializeParameter();
    QCOMPARE(k.set(*proxy), false); // no reply since the reload
    QCOMPARE(spy.count(), 2);
    QTRY_COMPARE(int(commands(*unit, k.tag).size()), before + 2);
    QVERIFY(unit->mixer().rejected.empty());
}

void TestDeviceProxy::burstWhileInFlightEndsAsOneRequestWithLatestValue()
{
    QVERIFY(settle(*proxy));
    proxy->initializeParameter();
    QSignalSpy spy(proxy.get(), &QMoxDevice::sig_set_fader);
    const size_t before = commands(*unit, 0x81).size();

    proxy->set_fader(IN, 1, 100); // goes out at once
    // Without returning to the event loop no result can arrive: all 20 find
    // the request in flight.
    for (int v = 1; v <= 20; ++v)
        proxy->set_fader(IN, 1, uchar(v));
    QCOMPARE(spy.count(), 1);

    QTRY_COMPARE(spy.count(), 2);
    QVERIFY(settle(*proxy));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 4);
    QCOMPARE(spy.at(1).at(1).value<uchar>(), uchar(1));
    QCOMPARE(spy.at(1).at(2).value<uchar>(), uchar(20));

    const auto sent = commands(*unit, 0x81);
    QCOMPARE(sent.size() - before, size_t(2));
    QCOMPARE(sent[before].value, 100);
    QCOMPARE(sent[before + 1].value, 20);
    QCOMPARE(unit->mixer().input(1).fader, 20);
}

void TestDeviceProxy::markedTargetsGoInTableOrder_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QList<int>>("marks");    // group * 100 + number, in call order
    QTest::addColumn<QList<int>>("expected"); // order at the unit, the first in flight
    QTest::newRow("fader inputs 5 then 2")
        << 0x81 << QList<int>{405, 402} << QList<int>{401, 402, 405};
    QTest::newRow("fader bus after inputs")
        << 0x81 << QList<int>{201, 416, 202} << QList<int>{401, 416, 201, 202};
    QTest::newRow("mute bus right after inputs")
        << 0x83 << QList<int>{202, 403} << QList<int>{401, 403, 202};
}

void TestDeviceProxy::markedTargetsGoInTableOrder()
{
    QFETCH(int, tag);
    QFETCH(QList<int>, marks);
    QFETCH(QList<int>, expected);
    QVERIFY(settle(*proxy));
    proxy->initializeParameter();
    const size_t before = commands(*unit, tag).size();
    auto set = [&](int target) {
        const auto group = static_cast<moxmsg_data_ch_t>(target / 100);
        const uchar number = uchar(target % 100);
        if (tag == 0x81)
            return proxy->set_fader(group, number, 0x10);
        return proxy->set_mute(group, number, true);
    };
    set(401);
    for (int t : marks)
        set(t);

    QTRY_COMPARE(commands(*unit, tag).size() - before, size_t(expected.size()));
    QVERIFY(settle(*proxy));
    const auto sent = commands(*unit, tag);
    QCOMPARE(sent.size() - before, size_t(expected.size()));
    QList<int> order;
    for (size_t i = before; i < sent.size(); ++i)
        order << sent[i].ch_type * 100 + sent[i].ch_no;
    QCOMPARE(order, expected);
}

void TestDeviceProxy::eqResultSendsFirstMarkedBandOfEveryInput()
{
    QVERIFY(settle(*proxy));
    proxy->initializeParameter();
    QSignalSpy spy(proxy.get(), &QMoxDevice::sig_set_eq);
    const size_t before = commands(*unit, 0x51).size();

    proxy->set_eq(IN, 2, 1, MOXMSG_DATA_EQ_BAND_LOW, 1, 2, 3); // in flight
    proxy->set_eq(IN, 1, 1, MOXMSG_DATA_EQ_BAND_LOW, 11, 12, 13);
    proxy->set_eq(IN, 1, 1, MOXMSG_DATA_EQ_BAND_HIGHMID, 31, 32, 33);
    proxy->set_eq(IN, 4, 1, MOXMSG_DATA_EQ_BAND_LOWMID, 41, 42, 43);
    QCOMPARE(spy.count(), 1);

    QTRY_COMPARE(spy.count(), 4);
    QVERIFY(settle(*proxy));
    QCOMPARE(spy.count(), 4);
    // The first result sends input 1 band 1 and input 4 band 2 together;
    // input 1 band 3 waits for the next result.
    QList<int> order;
    for (const QList<QVariant> &args : spy)
        order << args.at(1).value<uchar>() * 10 + args.at(3).toInt();
    QCOMPARE(order, (QList<int>{21, 11, 42, 13}));

    const auto sent = commands(*unit, 0x51);
    QCOMPARE(sent.size() - before, size_t(4));
    QCOMPARE(sent[before + 1].ch_no * 10 + sent[before + 1].value, 11);
    QCOMPARE(sent[before + 2].ch_no * 10 + sent[before + 2].value, 42);
    QCOMPARE(sent[before + 3].ch_no * 10 + sent[before + 3].value, 13);
    const unitsim::EqBand b = unit->mixer().input(1).eq[2];
    QCOMPARE(b.gain, 31);
    QCOMPARE(b.freq, 32);
    QCOMPARE(b.q, 33);
}

void TestDeviceProxy::invalidTargetsRefusedWithoutTransfer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("band");
    QTest::newRow("fader input 17") << "fader" << 4 << 17 << 0;
    QTest::newRow("fader input 0") << "fader" << 4 << 0 << 0;
    QTest::newRow("fader channel 255") << "fader" << 4 << 255 << 0;
    QTest::newRow("fader bus 3") << "fader" << 2 << 3 << 0;
    QTest::newRow("fader line output") << "fader" << 1 << 1 << 0;
    QTest::newRow("fader computer") << "fader" << 3 << 1 << 0;
    QTest::newRow("fader group 0") << "fader" << 0 << 1 << 0;
    QTest::newRow("pan bus") << "pan" << 2 << 1 << 0;
    QTest::newRow("pan channel 255") << "pan" << 4 << 255 << 0;
    QTest::newRow("mute bus 3") << "mute" << 2 << 3 << 0;
    QTest::newRow("mute group 0") << "mute" << 0 << 1 << 0;
    QTest::newRow("solo bus") << "solo" << 2 << 1 << 0;
    QTest::newRow("phase bus") << "phase" << 2 << 1 << 0;
    QTest::newRow("phase channel 255") << "phase" << 4 << 255 << 0;
    QTest::newRow("eq band 0") << "eq" << 4 << 1 << 0;
    QTest::newRow("eq band 5") << "eq" << 4 << 1 << 5;
    QTest::newRow("eq input 17") << "eq" << 4 << 17 << 1;
    QTest::newRow("eq bus") << "eq" << 2 << 1 << 1;
    QTest::newRow("comp bus") << "comp" << 2 << 1 << 0;
    QTest::newRow("comp channel 255") << "comp" << 4 << 255 << 0;
    QTest::newRow("routing to bus") << "routing" << 2 << 1 << 0;
    QTest::newRow("routing line output 0") << "routing" << 1 << 0 << 0;
    QTest::newRow("routing line output 9") << "routing" << 1 << 9 << 0;
    QTest::newRow("gain reduction bus") << "grmeter" << 2 << 1 << 0;
    QTest::newRow("gain reduction input 17") << "grmeter" << 4 << 17 << 0;
}

void TestDeviceProxy::invalidTargetsRefusedWithoutTransfer()
{
    QFETCH(QString, kind);
    QFETCH(int, group);
    QFETCH(int, number);
    QFETCH(int, band);
    QVERIFY(settle(*proxy));
    proxy->initializeParameter(); // a valid target would certainly be sent
    const int before = paramCount(*unit);

    const char *signals_[] = {
        SIGNAL(sig_set_fader(int, uchar, uchar)),
        SIGNAL(sig_set_pan(int, uchar, uchar)),
        SIGNAL(sig_set_mute(int, uchar, bool)),
        SIGNAL(sig_set_solo(int, uchar, bool)),
        SIGNAL(sig_set_phase(int, uchar, bool)),
        SIGNAL(sig_set_eq(int, uchar, uchar, int, uchar, uchar, uchar)),
        SIGNAL(sig_set_comp(int, uchar, uchar, uchar, uchar, uchar, uchar, uchar, int)),
        SIGNAL(sig_set_assign_ch(int, uchar, int, uchar)),
        SIGNAL(sig_get_grmeter(int, uchar)),
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char *s : signals_)
        spies.emplace_back(new QSignalSpy(proxy.get(), s));

    const auto g = static_cast<moxmsg_data_ch_t>(group);
    const uchar n = uchar(number);
    bool ret = true;
    unsigned short level = 1;
    if (kind == "fader")
        ret = proxy->set_fader(g, n, 1);
    else if (kind == "pan")
        ret = proxy->set_pan(g, n, 1);
    else if (kind == "mute")
        ret = proxy->set_mute(g, n, true);
    else if (kind == "solo")
        ret = proxy->set_solo(g, n, true);
    else if (kind == "phase")
        ret = proxy->set_phase(g, n, true);
    else if (kind == "eq")
        ret = proxy->set_eq(g, n, 1, static_cast<moxmsg_data_eq_band_t>(band), 1, 1, 1);
    else if (kind == "comp")
        ret = proxy->set_comp(g, n, 1, 1, 1, 1, 1, 1, MOXMSG_DATA_CH_TYPE_UNLINKED);
    else if (kind == "routing")
        ret = proxy->set_assign_ch(MOXMSG_DATA_CH_COMPUTER, 1, g, n);
    else if (kind == "grmeter")
        ret = proxy->get_grmeter(g, n, &level);
    QCOMPARE(ret, false);
    for (auto &s : spies)
        QCOMPARE(s->count(), 0);

    QVERIFY(settle(*proxy));
    QCOMPARE(paramCount(*unit), before);
    if (kind == "grmeter")
        QCOMPARE(int(level), 1); // the caller's value is left alone
}

void TestDeviceProxy::failedTransactionBecomesKindResult()
{
    QVERIFY(settle(*proxy));
    proxy->initializeParameter();
    // Every transfer fails while the command is carried out.
    unit->failNext(100000);
    QSignalSpy spy(proxy.get(), &QMoxDevice::sig_set_fader);
    proxy->set_fader(IN, 10, 0x20);
    QVERIFY(settle(*proxy));
    unit->failNext(0);
    QVERIFY(unit->mixer().input(10).fader != 0x20);

    // Nothing is retried: the cache holds the value as if applied, so the
    // same value again is dropped.
    QCOMPARE(proxy->set_fader(IN, 10, 0x20), true);
    QCOMPARE(spy.count(), 1);
    // The next change of the kind (any target) reports the failure ...
    QCOMPARE(proxy->set_fader(IN, 11, 0x21), false);
    QCOMPARE(spy.count(), 2);
    QTRY_COMPARE(unit->mixer().input(11).fader, 0x21);
    QVERIFY(settle(*proxy));
    // ... and the one after a good transaction its success.
    QCOMPARE(proxy->set_fader(IN, 10, 0x22), true);
    QTRY_COMPARE(unit->mixer().input(10).fader, 0x22);
}

void TestDeviceProxy::switchesSentEveryTime()
{
    QVERIFY(settle(*proxy));
    const size_t stereo = commands(*unit, 0x44).size();
    const size_t bypass = commands(*unit, 0x45).size();
    proxy->set_send_stereobus(true);
    proxy->set_send_stereobus(true);
    proxy->set_truebypass(true);
    proxy->set_truebypass(false);
    QTRY_COMPARE(commands(*unit, 0x44).size(), stereo + 2);
    QTRY_COMPARE(commands(*unit, 0x45).size(), bypass + 2);
    const unitsim::MixerState s = unit->mixer();
    QCOMPARE(s.sendStereoBus, 1);
    QCOMPARE(s.trueBypass, 0);
}

void TestDeviceProxy::queuedRequestsCarriedOutInOrderWithPause()
{
    QVERIFY(settle(*proxy));
    proxy->initializeParameter();
    const size_t from = unit->log().size();
    proxy->set_fader(IN, 12, 1);
    proxy->set_pan(IN, 12, 1);
    proxy->set_solo(IN, 12, true);
    QTRY_COMPARE(unit->mixer().input(12).solo, 1);

    QList<int> tags;
    QList<qint64> at;
    const std::vector<unitsim::LogEntry> log = unit->log();
    for (size_t i = from; i < log.size(); ++i) {
        if (log[i].in || log[i].request != 0x1D)
            continue;
        for (const Item &it : items(log[i].bytes))
            if (it.tag == 0x81 || it.tag == 0x82 || it.tag == 0x84) {
                tags << it.tag;
                at << log[i].ms;
            }
    }
    QCOMPARE(tags, (QList<int>{0x81, 0x82, 0x84}));
    // Each transaction is followed by the worker's 10 ms pause (the log
    // counts whole milliseconds).
    QVERIFY2(at[1] - at[0] >= 9, qPrintable(QString::number(at[1] - at[0])));
    QVERIFY2(at[2] - at[1] >= 9, qPrintable(QString::number(at[2] - at[1])));
}

void TestDeviceProxy::readsAskedAgainFollowOnce()
{
    QVERIFY(settleGr(*proxy));
    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    uchar num = 0;
    std::string first, second;
    // Each read is in flight after its first call (sent now, or still
    // under way from before).
    proxy->get_meter(m, MOXCTL_METER_COUNT, &num);
    proxy->get_product_name(first);
    QSignalSpy meterSpy(proxy.get(), &QMoxDevice::sig_get_meter);
    QSignalSpy nameSpy(proxy.get(), &QMoxDevice::sig_get_product_name);
    for (int i = 0; i < 3; ++i) {
        proxy->get_meter(m, MOXCTL_METER_COUNT, &num);
        proxy->get_product_name(second);
    }
    QCOMPARE(second, std::string()); // the held name went out with the first call
    QCOMPARE(meterSpy.count(), 0);
    QCOMPARE(nameSpy.count(), 0);

    // Exactly one more request each, when the answer in flight arrives.
    QTRY_COMPARE(meterSpy.count(), 1);
    QTRY_COMPARE(nameSpy.count(), 1);
    QVERIFY(settleGr(*proxy));
    QCOMPARE(meterSpy.count(), 1);
    QCOMPARE(nameSpy.count(), 1);

    // Idle again: the next call asks at once and hands out the fresh name.
    std::string name;
    QVERIFY(proxy->get_product_name(name));
    QCOMPARE(name, kName.toStdString());
    QCOMPARE(nameSpy.count(), 2);
    proxy->get_meter(m, MOXCTL_METER_COUNT, &num);
    QCOMPARE(meterSpy.count(), 2);
}

void TestDeviceProxy::meterAndGainReductionReads()
{
    unit->setLevel(4, 5, 1234);
    unit->setLevel(2, 2, 32768);
    unit->setGainReduction(5, 777);
    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    uchar num = 0;
    auto fresh = [&] {
        if (!proxy->get_meter(m, MOXCTL_METER_COUNT, &num))
            return false;
        const moxctl_meter_info_t *r = findMeter(m, 4, 5);
        return r && r->meter == 1234;
    };
    QTRY_VERIFY(fresh());
    QCOMPARE(int(num), MOXCTL_METER_COUNT);
    QCOMPARE(int(findMeter(m, 2, 2)->meter), 32768);

    unsigned short level = 0;
    QTRY_VERIFY(proxy->get_grmeter(IN, 5, &level) && level == 777);

    // A failed reading is cached with false and count 0.
    unit->failNext(100000);
    QTRY_VERIFY(!proxy->get_meter(m, MOXCTL_METER_COUNT, &num));
    QCOMPARE(int(num), 0);
    unit->failNext(0);
    QTRY_VERIFY(fresh()); // and the next good one restores the levels
}

void TestDeviceProxy::debugTextCrossesThreads()
{
    QVERIFY(settleGr(*proxy)); // the shared name state is idle again
    QSignalSpy spy(proxy.get(), &QMoxDevice::sig_get_debugprint);
    std::string text = ">";
    QCOMPARE(proxy->get_debugprint(text), true); // result of the last name reply
    QCOMPARE(spy.count(), 1);
    // The unit puts the text into its next idle reply, which another
    // request may take first; offer it until a debug read has it.
    QTRY_VERIFY((unit->pushDebugText("fw says hi"), proxy->get_debugprint(text),
                 text.find("fw says hi") != std::string::npos));
    QCOMPARE(text.compare(0, 1, ">"), 0); // appended, not replaced
    QVERIFY(settle(*proxy));
}

void TestDeviceProxy::presenceThroughUnplugFailedMeterDeselectAndReplug()
{
    QVERIFY(settle(*proxy));
    proxy->is_selected();
    QVERIFY(settle(*proxy));
    QVERIFY(proxy->is_selected());

    unit->unplug();
    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    uchar num = 0;
    QTRY_VERIFY(!proxy->get_meter(m, MOXCTL_METER_COUNT, &num));
    // The selection is sticky: still present until the handle is dropped.
    proxy->is_selected();
    QVERIFY(settle(*proxy));
    QVERIFY(proxy->is_selected());

    // As the window's meter tick does: a failed reading drops the handle;
    // the following polls report the unit absent.
    auto tick = [&] {
        if (!proxy->get_meter(m, MOXCTL_METER_COUNT, &num))
            proxy->deselect();
        return proxy->is_selected();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!tick(), 10000);
    proxy->is_selected();
    QVERIFY(settle(*proxy));
    QVERIFY(!proxy->is_selected());

    unit->plug();
    QTRY_VERIFY_WITH_TIMEOUT(proxy->is_selected(), 10000);
    // The window reloads: everything is sent again to the fresh unit.
    proxy->initializeParameter();
    proxy->set_fader(IN, 1, 0x33);
    QTRY_COMPARE(unit->mixer().input(1).fader, 0x33);
    QTRY_VERIFY(proxy->get_meter(m, MOXCTL_METER_COUNT, &num));
    QCOMPARE(int(num), MOXCTL_METER_COUNT);
}

// A re-plug whose node the panel opened before the unit answered on it:
// every transfer fails, so the reload after the re-plug reaches nothing. The
// USB layer opens the unit again and presence drops once, so the window's
// reload path runs a second time and the state arrives.
void TestDeviceProxy::deadHandleAfterReplugIsOpenedAgainAndReloaded()
{
    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    uchar num = 0;
    // As the window's 100 ms tick does.
    auto tick = [&] {
        if (!proxy->get_meter(m, MOXCTL_METER_COUNT, &num))
            proxy->deselect();
        return proxy->is_selected();
    };
    QVERIFY(settle(*proxy));
    unit->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!tick(), 10000);

    unit->deadOpens(1);
    unit->plug();
    QTRY_VERIFY_WITH_TIMEOUT(tick(), 10000);
    proxy->initializeParameter(); // the reload after the re-plug
    proxy->set_fader(IN, 2, 0x21);
    QVERIFY(settle(*proxy));
    QCOMPARE(unit->mixer().input(2).fader, unitsim::kUnset); // lost on the dead handle

    QElapsedTimer t;
    t.start();
    QTRY_VERIFY_WITH_TIMEOUT(!tick(), 10000);
    // The layer gives a dead handle up after a second of failures.
    QVERIFY2(t.elapsed() < testtime::allowed(testtime::within(5000)), qPrintable(QString::number(t.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(tick(), 10000);
    proxy->initializeParameter(); // the second reload
    proxy->set_fader(IN, 2, 0x21);
    QTRY_COMPARE(unit->mixer().input(2).fader, 0x21);
    QTRY_VERIFY(proxy->get_meter(m, MOXCTL_METER_COUNT, &num));
    QCOMPARE(int(num), MOXCTL_METER_COUNT);
}

// While the worker is busy, presence polls queue up and their answers come
// back together. The one absence among them (a re-opened unit reads absent
// once) still reaches a poll, or the window would never reload.
void TestDeviceProxy::absenceAnsweredInABurstIsStillReported()
{
    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    uchar num = 0;
    QVERIFY(settle(*proxy));
    unit->unplug();
    QTRY_VERIFY_WITH_TIMEOUT((proxy->get_meter(m, MOXCTL_METER_COUNT, &num) || (proxy->deselect(), false),
                              !proxy->is_selected()), 10000);
    unit->deadOpens(1);
    unit->plug();
    // Metering alone, no presence poll, until the fresh handle answers: the
    // re-open has happened and no poll has been told yet.
    QTRY_VERIFY_WITH_TIMEOUT((proxy->get_meter(m, MOXCTL_METER_COUNT, &num), unit->transfers() > 0),
                             10000);
    QVERIFY(settle(*proxy));

    unit->stallNext(1, 300);
    proxy->set_pan(IN, 9, 0x11); // keeps the worker in a transfer for 300 ms
    proxy->is_selected();       // answered absent (the re-opened unit)...
    proxy->is_selected();       // ...and present, right after it
    QVERIFY(settle(*proxy));
    QCOMPARE(proxy->is_selected(), false);
    QVERIFY(settle(*proxy));
    QCOMPARE(proxy->is_selected(), true);
}

void TestDeviceProxy::cleanupTestCase()
{
    // Quit right after an unplug, with requests still queued.
    proxy->initializeParameter();
    proxy->set_fader(IN, 1, 0x44);
    proxy->set_mute(IN, 1, true);
    unit->unplug();
    QElapsedTimer t;
    t.start();
    proxy.reset();
    // The thread stops on quit(), without the terminate fallback.
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
}

QTEST_GUILESS_MAIN(TestDeviceProxy)
#include "test_device_proxy.moc"
