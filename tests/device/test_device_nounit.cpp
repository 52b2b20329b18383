// The proxy built while no unit is present: nothing is read, set operations
// still go out and fail, and a unit that arrives later is taken up by the
// presence poll.
#include <memory>

#include <QtTest>

#include "devicetest.h"
#include "qmoxdevice.h"
#include "testtiming.h"
#include "unitsim.h"

using namespace devicetest;

namespace {
const moxmsg_data_ch_t IN = MOXMSG_DATA_CH_INPUT;
}

class TestDeviceNoUnit : public QObject
{
    Q_OBJECT

    std::unique_ptr<unitsim::Testbed> bed;
    std::unique_ptr<QMoxDevice> proxy;

private slots:
    void initTestCase();
    void nothingReadWithoutUnit();
    void setOperationsFailWithoutUnit();
    void unitArrivingLaterIsTakenUp();
    void cleanupTestCase();
};

void TestDeviceNoUnit::initTestCase()
{
    QVERIFY(unitsim::inMockEnvironment());
    bed.reset(new unitsim::Testbed(0));
    proxy.reset(new QMoxDevice());
}

void TestDeviceNoUnit::nothingReadWithoutUnit()
{
    unsigned short version = 9, build = 9;
    QVERIFY(proxy->get_version(&version));
    QVERIFY(proxy->get_build(&build));
    QCOMPARE(int(version), 0);
    QCOMPARE(int(build), 0);
    std::string name;
    QCOMPARE(proxy->get_product_name(name), false);
    QCOMPARE(name, std::string());

    for (int poll = 0; poll < 3; ++poll) {
        QCOMPARE(proxy->is_selected(), false);
        QVERIFY(settle(*proxy));
    }
    QCOMPARE(proxy->is_selected(), false);
    QVERIFY(proxy->get_version(&version));
    QCOMPARE(int(version), 0);
    std::string later;
    QCOMPARE(proxy->get_product_name(later), false);
    QCOMPARE(later, std::string());
}

void TestDeviceNoUnit::setOperationsFailWithoutUnit()
{
    QSignalSpy spy(proxy.get(), &QMoxDevice::sig_set_fader);
    QCOMPARE(proxy->set_fader(IN, 1, 5), false); // no reply yet
    QCOMPARE(spy.count(), 1);                     // cached and sent as usual
    QVERIFY(settle(*proxy));
    QCOMPARE(proxy->set_fader(IN, 2, 5), false); // the failed transaction
    QCOMPARE(spy.count(), 2);
    QVERIFY(settle(*proxy));
    QCOMPARE(proxy->set_fader(IN, 1, 5), true); // unchanged: dropped
    QCOMPARE(spy.count(), 2);
}

void TestDeviceNoUnit::unitArrivingLaterIsTakenUp()
{
    unitsim::UnitOptions opts;
    opts.firmwareVersion = 333;
    opts.productName = "Late Unit";
    unitsim::Unit &unit = bed->addUnit(opts);

    QTRY_VERIFY_WITH_TIMEOUT(proxy->is_selected(), 10000);
    unsigned short version = 0;
    QTRY_VERIFY((proxy->get_version(&version), version == 333));
    std::string name;
    QTRY_VERIFY(proxy->get_product_name(name) && !name.empty());
    QCOMPARE(name, std::string("Late Unit"));

    // The window reloads the stored state: the value dropped above goes out.
    proxy->initializeParameter();
    proxy->set_fader(IN, 1, 5);
    QTRY_COMPARE(unit.mixer().input(1).fader, 5);
}

void TestDeviceNoUnit::cleanupTestCase()
{
    proxy.reset();
}

QTEST_GUILESS_MAIN(TestDeviceNoUnit)
#include "test_device_nounit.moc"
