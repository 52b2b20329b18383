// The device object on its own, called synchronously on the test's thread:
// selection of the first present unit, rescans, sticky selection, and the
// name read.
#include <memory>

#include <QtTest>

#include "devicetest.h"
#include "moxdevice.h"
#include "testtiming.h"
#include "unitsim.h"

using namespace devicetest;

namespace {
// Exactly 40 bytes long, which nameAppendsExactlyWhatCame checks first, since its expected total
// depends on it.
const QByteArray kName40 = "Mox-Tessor forty byte product name 12345";
const moxmsg_data_ch_t IN = MOXMSG_DATA_CH_INPUT;
} // namespace

// The slots run in the order declared and share one testbed and one device, so each starts from
// the plugged units and the selection the previous one left. Reordering them breaks the later
// ones.
class TestMoxDevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<unitsim::Testbed> bed;
    // Declared after bed, so it is destroyed first, while the testbed still exists.
    std::unique_ptr<MoxDevice> dev;

private slots:
    void initTestCase();
    void noUnitAtConstruction();
    void firstOperationAfterArrivalSelectsAndTransfers();
    void nameAppendsExactlyWhatCame();
    void unplugKeepsSelectionUntilDeselect();
    void twoUnitsLowerSlotFirst();
    void channelKeys_data();
    void channelKeys();
    void uncheckedOperations();
};

void TestMoxDevice::initTestCase()
{
    // A failure here returns at once and Qt Test skips the test functions, so no device object is
    // made outside the mock environment.
    QVERIFY(unitsim::inMockEnvironment());
    // Starts with no units, and before the device is constructed, so that construction finds
    // nothing to select.
    bed.reset(new unitsim::Testbed(0));
    dev.reset(new MoxDevice());
}

void TestMoxDevice::noUnitAtConstruction()
{
    QCOMPARE(dev->is_selected(), false);
    QCOMPARE(dev->set_fader(IN, 1, 1), false);
    unsigned short version = 1234;
    QCOMPARE(dev->get_version(&version), false);
    QCOMPARE(int(version), 1234); // out value untouched
    std::string name = "abc";
    QCOMPARE(dev->get_device_name(name), false);
    QCOMPARE(name, std::string("abc"));
    moxctl_meter_info_t m[MOXCTL_METER_COUNT] = {};
    uchar n = 9;
    QCOMPARE(dev->get_meter(m, MOXCTL_METER_COUNT, &n), false);
}

void TestMoxDevice::firstOperationAfterArrivalSelectsAndTransfers()
{
    unitsim::UnitOptions opts;
    opts.productName = kName40;
    // Stays in the testbed after this test; the later ones reach it as unit(0).
    unitsim::Unit &unit = bed->addUnit(opts);
    // Each attempt rescans; the first that finds the unit also transfers.
    QTRY_VERIFY(dev->set_fader(IN, 1, 5));
    QCOMPARE(unit.mixer().input(1).fader, 5);
    QCOMPARE(dev->is_selected(), true);
    unsigned short version = 0, build = 0;
    QVERIFY(dev->get_version(&version));
    QVERIFY(dev->get_build(&build));
    QCOMPARE(version, opts.firmwareVersion);
    QCOMPARE(build, opts.build);
}

void TestMoxDevice::nameAppendsExactlyWhatCame()
{
    QCOMPARE(kName40.size(), 40);
    std::string name = "ab";
    QVERIFY(dev->get_device_name(name));
    // The two characters already in the string stay in front: 2 + 40 = 42.
    QCOMPARE(name.size(), size_t(42));
    QCOMPARE(name, std::string("ab") + kName40.toStdString());
}

void TestMoxDevice::unplugKeepsSelectionUntilDeselect()
{
    unitsim::Unit &unit = bed->unit(0);
    unit.unplug();
    // Retried because a transfer may still succeed until the unplugging takes effect.
    QTRY_VERIFY(!dev->set_fader(IN, 1, 6));
    QCOMPARE(dev->is_selected(), true); // sticky, the handle is not looked at
    unsigned short level = 55;
    QCOMPARE(dev->get_grmeter(IN, 1, &level), false);
    QCOMPARE(int(level), 55);

    QVERIFY(dev->deselect());
    // Rescans until the removal has been taken from the hot-plug queue.
    QTRY_VERIFY(!(dev->deselect() && dev->is_selected()));
    // A false return from deselect() would also end the wait above, so the selection is checked by
    // itself.
    QCOMPARE(dev->is_selected(), false);

    unit.plug();
    // Asking is_selected() is enough to pick the unit up again; no explicit selection is needed.
    QTRY_VERIFY(dev->is_selected());
    QVERIFY(dev->set_fader(IN, 1, 7));
    QCOMPARE(unit.mixer().input(1).fader, 7);
}

void TestMoxDevice::twoUnitsLowerSlotFirst()
{
    unitsim::Unit &first = bed->unit(0);
    unitsim::Unit &second = bed->addUnit();
    // Both units have to be up before selecting, or taking the first would say nothing about slot
    // order.
    QVERIFY(second.waitForClients(1, testtime::allowed(5000)));
    QVERIFY(dev->select_default());
    QVERIFY(dev->set_fader(IN, 2, 8));
    QCOMPARE(first.mixer().input(2).fader, 8);
    QCOMPARE(second.mixer().input(2).fader, unitsim::kUnset);

    first.unplug();
    // Once the removal is applied the rescan takes the remaining unit.
    QTRY_VERIFY(dev->deselect() && dev->set_fader(IN, 2, 9));
    QCOMPARE(second.mixer().input(2).fader, 9);
    // Nothing is deselected after this, so the device stays on the second unit for the tests that
    // follow.
    first.plug();
}

// Single tracks map to n - 1, pairs starting at odd n to 16 + (n - 1) / 2, so Track9_10 gives 16 +
// 4 = 20, and Master to 24. Everything else gives 255, including near misses such as a leading
// zero, a pair starting on an even track or a trailing suffix.
void TestMoxDevice::channelKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::newRow("Track1") << "Track1" << 0;
    QTest::newRow("Track16") << "Track16" << 15;
    QTest::newRow("Track1_2") << "Track1_2" << 16;
    QTest::newRow("Track9_10") << "Track9_10" << 20;
    QTest::newRow("Track15_16") << "Track15_16" << 23;
    QTest::newRow("Master") << "Master" << 24;
    QTest::newRow("LineOut1") << "LineOut1" << 255;
    QTest::newRow("Track17") << "Track17" << 255;
    QTest::newRow("Track0") << "Track0" << 255;
    QTest::newRow("Track01") << "Track01" << 255;
    QTest::newRow("Track2_3") << "Track2_3" << 255;
    QTest::newRow("Track1_2_L") << "Track1_2_L" << 255;
    QTest::newRow("none") << "none" << 255;
    QTest::newRow("empty") << "" << 255;
}

void TestMoxDevice::channelKeys()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QCOMPARE(MoxDevice::exchangeFromQStringToDeviveChannel(key), index);
    QCOMPARE(dev->get_ch_qstr(key), index == 255 ? -1 : 0);
}

void TestMoxDevice::uncheckedOperations()
{
    std::string rate = "old";
    QVERIFY(dev->get_sample_rate(rate));
    // Unlike the name read, this replaces the string's old content.
    QCOMPARE(rate, std::string("48.0 kHz"));
    QVERIFY(dev->set_audio_peformance(3));
    QVERIFY(dev->set_lineout(kBusMaster, kLineOutTarget1));
    // A null value pointer is refused even though a unit is selected.
    QCOMPARE(dev->set_ch_u8(IN, 1, 1, nullptr), false);
}

QTEST_GUILESS_MAIN(TestMoxDevice)
#include "test_moxdevice.moc"
