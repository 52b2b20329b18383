// Discovery started during static initialisation, before the application
// object exists, as the panel does it: units come and go afterwards through
// the application's event loop alone.
#include <QtTest>

#include "testtiming.h"
#include "unitsim.h"
#include "usbdevs.h"

#include <thread>

namespace {

unitsim::Testbed bed(1);

// Before this file's and the USB layer's other static objects, on purpose.
moxctl_group_t *group = [] {
    auto *g = new moxctl_group_t();
    moxctl_group_init(g);
    return g;
}();

bool occupied0() { return group->devs.devs[0].interface != nullptr; }

} // namespace

class TestUsbdevsStartup : public QObject {
    Q_OBJECT

private slots:
    void unitPresentAtStaticInitIsTaken()
    {
        QVERIFY(occupied0());
        QCOMPARE(QString::fromLatin1(group->devs.devs[0].name), bed.unit(0).registryName());
    }

    void eventLoopAloneFollowsTheUnit()
    {
        bed.unit(0).unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!occupied0(), 5000);
        bed.unit(0).plug();
        QTRY_VERIFY_WITH_TIMEOUT(occupied0(), 5000);
    }

    // The device thread looks up the slot the main thread filled.
    void otherThreadSeesTheTable()
    {
        moxctl_t mox = {nullptr};
        t_err_t r = T_ERR_FAIL;
        std::thread([&] {
            moxctl_group_get_init(group);
            r = moxctl_group_get_mox(group, &mox);
        }).join();
        QCOMPARE(r, T_ERR_OK);
        QCOMPARE(mox.dev, &group->devs.devs[0]);
        const uint8_t m[] = {0x45, 0x02, 0x01, 0x00, 0x00};
        std::thread([&] {
            r = usbdevs_dev_vendor_request_out(mox.dev, 0x1D, 0, 0, sizeof m, m);
        }).join();
        QCOMPARE(r, T_ERR_OK);
        QCOMPARE(bed.unit(0).mixer().trueBypass, 1);
    }
};

QTEST_GUILESS_MAIN(TestUsbdevsStartup)
#include "test_usbdevs_startup.moc"
