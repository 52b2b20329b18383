// Destroying the proxy: the last changes made before still reach the unit,
// and while the device thread sits in a transfer the unit does not answer,
// the thread stops on its own, within the quit wait, and the program goes on.
#include <memory>

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include "devicetest.h"
#include "qmoxdevice.h"
#include "testtiming.h"
#include "unitsim.h"

using namespace devicetest;

class TestDeviceShutdown : public QObject
{
    Q_OBJECT

    std::unique_ptr<unitsim::Testbed> bed;

private slots:
    void initTestCase();
    void lastChangesBeforeDestructionArrive();
    void quitWhileTransferHangs();
};

void TestDeviceShutdown::initTestCase()
{
    QVERIFY(unitsim::inMockEnvironment());
    bed.reset(new unitsim::Testbed(1));
}

void TestDeviceShutdown::lastChangesBeforeDestructionArrive()
{
    unitsim::Unit &unit = bed->unit(0);
    std::unique_ptr<QMoxDevice> proxy(new QMoxDevice());
    QVERIFY(settle(*proxy));

    StdoutCapture out;
    // The first fader value goes out at once, the second waits behind it;
    // a mute, a routing and a switch are queued beside them.
    proxy->set_fader(MOXMSG_DATA_CH_INPUT, 1, 5);
    proxy->set_fader(MOXMSG_DATA_CH_INPUT, 1, 9);
    proxy->set_fader(MOXMSG_DATA_CH_INPUT, 3, 7);
    proxy->set_mute(MOXMSG_DATA_CH_INPUT, 2, true);
    proxy->set_assign_ch(MOXMSG_DATA_CH_COMPUTER, 4, MOXMSG_DATA_CH_LINEOUT, 6);
    proxy->set_truebypass(true);
    QElapsedTimer t;
    t.start();
    proxy.reset();
    const qint64 ms = t.elapsed();

    const unitsim::MixerState mixer = unit.mixer();
    QCOMPARE(mixer.input(1).fader, 9);
    QCOMPARE(mixer.input(3).fader, 7);
    QCOMPARE(mixer.input(2).mute, 1);
    QCOMPARE(mixer.lineOut[5].group, int(MOXMSG_DATA_CH_COMPUTER));
    QCOMPARE(mixer.lineOut[5].number, 4);
    QCOMPARE(mixer.trueBypass, 1);
    const QByteArray printed = out.text();
    QVERIFY2(!printed.contains("ERROR"), printed.constData());
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    QCOMPARE(moxctl_stop_requested(), false);
}

void TestDeviceShutdown::quitWhileTransferHangs()
{
    unitsim::Unit &unit = bed->unit(0);
    std::unique_ptr<QMoxDevice> proxy(new QMoxDevice());
    proxy->is_selected();
    QVERIFY(settle(*proxy));
    QVERIFY(proxy->is_selected());

    const int before = unit.transfers();
    unit.stallNext(1000, 60000);
    // A fader command and a backlog of other requests behind it.
    proxy->set_fader(MOXMSG_DATA_CH_INPUT, 1, 3);
    proxy->set_pan(MOXMSG_DATA_CH_INPUT, 1, 3);
    proxy->set_mute(MOXMSG_DATA_CH_INPUT, 1, true);
    moxctl_meter_info_t m[MOXCTL_METER_COUNT];
    uchar n = 0;
    proxy->get_meter(m, MOXCTL_METER_COUNT, &n);
    QTRY_VERIFY(unit.transfers() > before); // the worker is inside a stalled transfer

    QElapsedTimer t;
    t.start();
    proxy.reset();
    const qint64 ms = t.elapsed();
    qInfo("proxy destroyed after %lld ms", static_cast<long long>(ms));
    // Within the quit wait: the terminate fallback was not needed.
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    QCOMPARE(moxctl_stop_requested(), false); // ready for a next proxy
}

QTEST_GUILESS_MAIN(TestDeviceShutdown)
#include "test_device_shutdown.moc"
