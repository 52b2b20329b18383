// USB discovery and vendor requests (moxtest/usbdevs) on libusb, against the
// simulated units: slots, cursor, hot-plug, diagnostics and the exact
// control transfers.
#include <QElapsedTimer>
#include <QtTest>

#include <functional>

#include "testtiming.h"
#include "unitsim.h"
#include "usbdevs.h"

#include <cstdio>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// Before libusb starts: the emulated devices must exist first.
unitsim::Testbed bed;

const QByteArray kAdded = "../moxtest/usbdevs:130:Device added\n";
const QByteArray kRemoved = "../moxtest/usbdevs:25:removed\n";

// Catches what the layer prints on standard output and standard error, from
// creation on. What it caught shows after all if the test failed.
class Capture {
public:
    Capture()
    {
        fflush(stdout);
        fflush(stderr);
        out_ = tmpfile();
        err_ = tmpfile();
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        dup2(fileno(out_), 1);
        dup2(fileno(err_), 2);
    }
    ~Capture()
    {
        fflush(stdout);
        fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        if (QTest::currentTestFailed()) {
            const QByteArray o = read(out_), e = read(err_);
            fwrite(o.constData(), 1, size_t(o.size()), stdout);
            fwrite(e.constData(), 1, size_t(e.size()), stderr);
        }
        fclose(out_);
        fclose(err_);
    }
    QByteArray out() { fflush(stdout); return read(out_); }
    QByteArray err() { fflush(stderr); return read(err_); }

private:
    static QByteArray read(FILE *f)
    {
        QByteArray b;
        char buf[4096];
        ssize_t n;
        off_t at = 0;
        while ((n = pread(fileno(f), buf, sizeof buf, at)) > 0) {
            b.append(buf, int(n));
            at += n;
        }
        return b;
    }
    FILE *out_ = nullptr, *err_ = nullptr;
    int savedOut_ = -1, savedErr_ = -1;
};

int occupied(const moxctl_group_t *g)
{
    int n = 0;
    for (const usbdevs_dev_t &s : g->devs.devs)
        n += s.interface ? 1 : 0;
    return n;
}

QStringList names(const moxctl_group_t *g)
{
    QStringList l;
    for (const usbdevs_dev_t &s : g->devs.devs)
        l << (s.interface ? QString::fromLatin1(s.name) : QString());
    return l;
}

} // namespace

class TestUsbdevs : public QObject {
    Q_OBJECT

private:
    moxctl_group_t *group = nullptr;

    unitsim::Unit &unit(int i) { return bed.unit(i); }
    usbdevs_dev_t *slot(int i) { return &group->devs.devs[i]; }

    void startDiscovery()
    {
        group = new moxctl_group_t();
        moxctl_group_init(group);
    }

    // Plugs unit i and waits until the event loop has put it into a slot.
    void plugAndWait(int i)
    {
        const int before = occupied(group);
        unit(i).plug();
        QTRY_COMPARE_WITH_TIMEOUT(occupied(group), before + 1, 5000);
    }

private slots:
    void initTestCase()
    {
        unitsim::UnitOptions absent;
        absent.plugged = false;
        for (int i = 0; i < 11; ++i)
            bed.addUnit(absent);
    }

    void cleanup()
    {
        if (!group)
            return;
        {
            Capture quiet;
            for (int i = 0; i < bed.unitCount(); ++i)
                unit(i).unplug();
            // libusb has seen every removal before the next test enumerates.
            QTRY_COMPARE_WITH_TIMEOUT(occupied(group), 0, 5000);
        }
        usbdevs_release(&group->devs);
        delete group;
        group = nullptr;
    }

    // Must run first: units present when libusb starts are taken at once by
    // usbdevs_init, without any event loop.
    void unitsPresentAtStartAreTaken()
    {
        unit(0).plug();
        unit(1).plug();
        Capture cap;
        startDiscovery();
        QCOMPARE(occupied(group), 2);
        QCOMPARE(cap.out(), kAdded + kAdded);
        const QByteArray err = cap.err();
        QVERIFY2(err.contains("usb 1-1\n") && err.contains("usb 1-2\n"), err.constData());
    }

    void arrivalsFillSlotsInOrderAndCursorFollows()
    {
        startDiscovery();
        QCOMPARE(occupied(group), 0);
        Capture cap;
        plugAndWait(0);
        plugAndWait(1);
        QCOMPARE(cap.out(), kAdded + kAdded);
        QCOMPARE(cap.err(), QByteArray("usb 1-1\nusb 1-2\n"));
        QCOMPARE(names(group).mid(0, 3), QStringList({"usb 1-1", "usb 1-2", QString()}));
        QCOMPARE(slot(0)->location, (1u << 24) | (1u << 20));
        QCOMPARE(slot(1)->location, (1u << 24) | (2u << 20));
        QCOMPARE(slot(0)->table, &group->devs);

        moxctl_group_get_init(group);
        moxctl_t mox = {nullptr};
        QCOMPARE(moxctl_group_get_mox(group, &mox), T_ERR_OK);
        QCOMPARE(mox.dev, slot(0));
        QCOMPARE(moxctl_group_get_mox(group, &mox), T_ERR_OK);
        QCOMPARE(mox.dev, slot(1));
        QCOMPARE(moxctl_group_get_mox(group, &mox), T_ERR_FAIL);
        QCOMPARE(mox.dev, slot(1)); // left as it was
        QCOMPARE(group->cursor, uint8_t(10));
    }

    void removalFreesItsSlotOnly()
    {
        startDiscovery();
        plugAndWait(0);
        plugAndWait(1);
        {
            Capture cap;
            unit(0).unplug();
            QTRY_VERIFY_WITH_TIMEOUT(!slot(0)->interface, 5000);
            QCOMPARE(cap.out(), kRemoved);
            QCOMPARE(cap.err(), QByteArray("usb 1-1\n"));
        }
        QVERIFY(slot(1)->interface);
        QCOMPARE(usbdevs_dev_exist(slot(0)), 1);
        QCOMPARE(usbdevs_dev_exist(slot(1)), 0);

        moxctl_group_get_init(group);
        moxctl_t mox = {nullptr};
        QCOMPARE(moxctl_group_get_mox(group, &mox), T_ERR_OK);
        QCOMPARE(mox.dev, slot(1));

        // Both requests on the emptied slot fail without a word.
        Capture cap;
        uint8_t buf[64] = {};
        uint16_t got = 99;
        QCOMPARE(usbdevs_dev_vendor_request_out(slot(0), 0x1D, 0, 0, 2, buf), T_ERR_FAIL);
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got), T_ERR_FAIL);
        QCOMPARE(got, uint16_t(0));
        QCOMPARE(cap.out(), QByteArray());
        QCOMPARE(cap.err(), QByteArray());
    }

    // Slots are reused in order: a unit that comes back takes the first free
    // slot, so slot order is not arrival order.
    void returningUnitTakesFirstFreeSlot()
    {
        startDiscovery();
        plugAndWait(0);
        plugAndWait(1);
        const int oldNumber = unit(0).deviceNumber();
        unit(0).unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!slot(0)->interface, 5000);
        plugAndWait(2);
        QCOMPARE(names(group).mid(0, 2), QStringList({"usb 1-3", "usb 1-2"}));
        plugAndWait(0);
        QCOMPARE(names(group).mid(0, 3), QStringList({"usb 1-3", "usb 1-2", "usb 1-1"}));
        QVERIFY(unit(0).deviceNumber() != oldNumber);
        // The new slot talks to the unit that came back.
        const uint8_t msg[] = {0x44, 0x02, 0x01, 0x00, 0x00};
        QCOMPARE(usbdevs_dev_vendor_request_out(slot(2), 0x1D, 0, 0, sizeof msg, msg), T_ERR_OK);
        QCOMPARE(unit(0).mixer().sendStereoBus, 1);
    }

    void eleventhUnitIsAnnouncedAndIgnored()
    {
        startDiscovery();
        Capture cap;
        for (int i = 0; i < 10; ++i)
            plugAndWait(i);
        unit(10).plug();
        QTRY_COMPARE_WITH_TIMEOUT(cap.out().count(kAdded), 11, 5000);
        QCOMPARE(occupied(group), 10);
        QVERIFY(!names(group).contains("usb 1-11"));

        // Not taken later when a slot frees: no new arrival comes for it.
        unit(0).unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!slot(0)->interface, 5000);
        usbdevs_refresh();
        QCoreApplication::processEvents();
        QCOMPARE(occupied(group), 9);
        QVERIFY(!names(group).contains("usb 1-11"));
    }

    void otherNotificationKeepsTheSlot()
    {
        startDiscovery();
        plugAndWait(0);
        Capture cap;
        QCOMPARE(usbdevs_dev_notified(slot(0), 0x7), T_ERR_OK);
        QCOMPARE(cap.out(), QByteArray("../moxtest/usbdevs:56:ERROR 0x7\n"));
        QVERIFY(slot(0)->interface);
    }

    // Without an event loop, the refresh step alone delivers arrivals.
    void refreshDeliversWithoutEventLoop()
    {
        startDiscovery();
        unit(3).plug();
        QElapsedTimer t;
        t.start();
        while (!slot(0)->interface && t.elapsed() < testtime::allowed(5000)) {
            usbdevs_refresh();
            QThread::msleep(1);
        }
        QCOMPARE(names(group).at(0), QString("usb 1-4"));

        // Off the discovery thread the refresh applies nothing.
        unit(3).unplug();
        std::thread other([] {
            for (int i = 0; i < 200; ++i) {
                usbdevs_refresh();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        other.join();
        QVERIFY(slot(0)->interface);
        QTRY_VERIFY_WITH_TIMEOUT(!slot(0)->interface, 5000);
    }

    void requestsCarryTheExactSetup_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("length");
        QTest::newRow("out 0x1D") << false << 0x1D << 0 << 0 << 11;
        QTest::newRow("out other fields") << false << 0x2A << 0x1234 << 0xBEEF << 64;
        QTest::newRow("out empty") << false << 0x1D << 1 << 2 << 0;
        QTest::newRow("in 0x1E") << true << 0x1E << 0 << 0 << 64;
        QTest::newRow("in other fields") << true << 0x55 << 0xFFFF << 0x0102 << 17;
    }

    void requestsCarryTheExactSetup()
    {
        QFETCH(bool, in);
        QFETCH(int, request);
        QFETCH(int, value);
        QFETCH(int, index);
        QFETCH(int, length);
        startDiscovery();
        plugAndWait(0);
        unit(0).clearLog();
        uint8_t buf[64];
        for (int i = 0; i < 64; ++i)
            buf[i] = uint8_t(i * 7 + 1);
        uint16_t got = 0;
        const t_err_t r = in
            ? usbdevs_dev_vendor_request_in(slot(0), uint8_t(request), uint16_t(value),
                                            uint16_t(index), uint16_t(length), buf, &got)
            : usbdevs_dev_vendor_request_out(slot(0), uint8_t(request), uint16_t(value),
                                             uint16_t(index), uint16_t(length), buf);
        QCOMPARE(r, T_ERR_OK);
        const auto log = unit(0).log();
        QCOMPARE(int(log.size()), 1);
        const unitsim::LogEntry &e = log[0];
        QCOMPARE(e.in, in);
        QCOMPARE(int(e.requestType), in ? 0xC0 : 0x40);
        QCOMPARE(int(e.request), request);
        QCOMPARE(int(e.value), value);
        QCOMPARE(int(e.index), index);
        QCOMPARE(int(e.length), length);
        if (!in)
            QCOMPARE(e.bytes, QByteArray(reinterpret_cast<const char *>(buf), length));
        else
            QCOMPARE(int(got), e.bytes.size());
    }

    // A reply shorter than asked for says so: the caller must not read the
    // bytes of an earlier reply behind it.
    void inReportsBytesReceived_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expected");
        QTest::newRow("ready report") << QByteArray::fromHex("a102010000") << -1 << 64 << 5;
        QTest::newRow("cut short") << QByteArray::fromHex("a102010000") << 3 << 64 << 3;
        QTest::newRow("empty") << QByteArray() << -1 << 64 << 0;
        QTest::newRow("full message") << QByteArray(64, '\x01') << -1 << 64 << 64;
        QTest::newRow("asked for less") << QByteArray(64, '\x01') << -1 << 8 << 8;
    }

    void inReportsBytesReceived()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, cut);
        QFETCH(int, length);
        QFETCH(int, expected);
        startDiscovery();
        plugAndWait(0);
        unit(0).queueRawReply(reply);
        if (cut >= 0)
            unit(0).shortReplies(1, cut);
        uint8_t buf[64];
        memset(buf, 0xEE, sizeof buf);
        uint16_t got = 0xFFFF;
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, uint16_t(length), buf, &got),
                 T_ERR_OK);
        QCOMPARE(int(got), expected);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), expected), reply.left(expected));
        for (int i = expected; i < 64; ++i)
            QCOMPARE(int(buf[i]), 0xEE);
        // The count is optional.
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, nullptr), T_ERR_OK);
    }

    void failedTransferPrintsItsLine_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("out stall") << false << 0 << QByteArray("../moxtest/usbdevs:235:ERROR 0xfffffff7\n");
        QTest::newRow("in stall") << true << 0 << QByteArray("../moxtest/usbdevs:260:ERROR 0xfffffff7\n");
        QTest::newRow("in no answer") << true << 3000 << QByteArray("../moxtest/usbdevs:260:ERROR 0xfffffff9\n");
        QTest::newRow("out no answer") << false << 3000 << QByteArray("../moxtest/usbdevs:235:ERROR 0xfffffff9\n");
    }

    void failedTransferPrintsItsLine()
    {
        QFETCH(bool, in);
        QFETCH(int, stallMs);
        QFETCH(QByteArray, expected);
        startDiscovery();
        plugAndWait(0);
        if (stallMs)
            unit(0).stallNext(1, stallMs); // the host gives up first
        else
            unit(0).failNext(1);
        uint8_t buf[64] = {0x44, 0x02, 0x01, 0x00, 0x00};
        uint16_t got = 77;
        Capture cap;
        const t_err_t r = in ? usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got)
                             : usbdevs_dev_vendor_request_out(slot(0), 0x1D, 0, 0, 5, buf);
        QCOMPARE(r, T_ERR_FAIL);
        QCOMPARE(cap.out(), expected);
        if (in)
            QCOMPARE(got, uint16_t(0));
        // The unit answers again afterwards.
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got), T_ERR_OK);
        QCOMPARE(got, uint16_t(5));
    }

    // A removal applied on the main thread while the device thread is in the
    // middle of requests (one of them not yet answered) neither deadlocks
    // nor lets a request use the closed handle.
    void removalDuringRequestsOnAnotherThread_data()
    {
        QTest::addColumn<bool>("inFlight");
        QTest::newRow("stream of requests") << false;
        QTest::newRow("unanswered request") << true;
    }

    void removalDuringRequestsOnAnotherThread()
    {
        QFETCH(bool, inFlight);
        startDiscovery();
        plugAndWait(0);
        usbdevs_dev_t *dev = slot(0);
        std::atomic<int> done{0}, failures{0};
        std::atomic<bool> stop{false};
        if (inFlight)
            unit(0).stallNext(1, 10000);
        const int before = unit(0).transfers();
        Capture quiet; // the failing requests report themselves
        std::thread device([&] {
            while (!stop) {
                uint8_t buf[64];
                uint16_t got = 0;
                if (usbdevs_dev_vendor_request_in(dev, 0x1E, 0, 0, 64, buf, &got) != T_ERR_OK)
                    failures++;
                done++;
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(unit(0).transfers() > before, 5000);
        unit(0).unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!slot(0)->interface, 5000);
        const int after = done;
        QTRY_VERIFY_WITH_TIMEOUT(done > after + 2, 5000); // still running, now failing at once
        stop = true;
        device.join();
        QVERIFY(failures > 0);
    }

    // A node opened before the unit answers on it: every transfer fails
    // with an I/O error. After about a second of nothing else the layer
    // closes that handle and opens the device again, in the same slot, and
    // says so once to a presence look-up; the diagnostics stay those of the
    // failing transfers.
    void deadHandleIsOpenedAgain()
    {
        startDiscovery();
        unit(0).deadOpens(1);
        plugAndWait(0);
        QCOMPARE(unit(0).openClients(), 1);
        Capture cap;
        uint8_t buf[64];
        uint16_t got = 0;
        QElapsedTimer t;
        t.start();
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got), T_ERR_FAIL);
        QCOMPARE(cap.out(), QByteArray("../moxtest/usbdevs:260:ERROR 0xffffffff\n"));
        QCOMPARE(usbdevs_dev_take_reopened(slot(0)), 0);
        // Requested as the panel's meter poll does, until one gets through.
        QTRY_VERIFY_WITH_TIMEOUT(
            usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got) == T_ERR_OK, 5000);
        QVERIFY2(t.elapsed() >= 1000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(got, uint16_t(5));
        QCOMPARE(names(group).mid(0, 2), QStringList({"usb 1-1", QString()}));
        QCOMPARE(usbdevs_dev_take_reopened(slot(0)), 1);
        QCOMPARE(usbdevs_dev_take_reopened(slot(0)), 0); // once
        QCOMPARE(cap.err(), QByteArray("usb 1-1: every transfer failed for a second; opening the unit again\n"
                                       "usb 1-1: opened again\n"));
        const QByteArray out = cap.out();
        QVERIFY2(!out.contains("added") && !out.contains("removed"), out.constData());
    }

    // A unit that keeps failing on every fresh handle is opened again only
    // a bounded number of times; its slot stays and it is left failing.
    void reopensAreBounded()
    {
        startDiscovery();
        unit(0).deadOpens(1000);
        plugAndWait(0);
        Capture cap;
        uint8_t buf[64];
        uint16_t got = 0;
        auto reopens = [&] { return cap.err().count("opening the unit again"); };
        auto failWhile = [&](const std::function<bool(qint64)> &going) {
            QElapsedTimer t;
            t.start();
            while (going(t.elapsed())) {
                usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got);
                QTest::qWait(20);
            }
        };
        // Three re-opens take a little over three seconds of failing (more
        // on a slow build); a further two and a half bring no fourth.
        failWhile([&](qint64 ms) { return reopens() < 3 && ms < testtime::allowed(20000); });
        QCOMPARE(reopens(), 3);
        failWhile([](qint64 ms) { return ms < 2500; });
        QCOMPARE(reopens(), 3);
        QVERIFY(slot(0)->interface);
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got), T_ERR_FAIL);
        unit(0).deadOpens(0);
    }

    // An open that fails on arrival (the node is not ready yet) is tried
    // again, backing off, and the unit is taken once it opens.
    void failedOpenOnArrivalIsTriedAgain()
    {
        startDiscovery();
        Capture cap;
        unit(0).refuseOpens(300);
        unit(0).plug();
        QTRY_VERIFY_WITH_TIMEOUT(cap.out().contains("../moxtest/usbdevs:143:ERROR 0x1\n"), 5000);
        QCOMPARE(cap.out(), kAdded + "../moxtest/usbdevs:84:ERROR 0xffffffff\n"
                                     "../moxtest/usbdevs:143:ERROR 0x1\n");
        QCOMPARE(occupied(group), 0);
        QTRY_COMPARE_WITH_TIMEOUT(occupied(group), 1, 5000);
        QVERIFY(cap.err().endsWith("usb 1-1: opened\n"));
        uint8_t buf[64];
        uint16_t got = 0;
        QCOMPARE(usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got), T_ERR_OK);
        QCOMPARE(got, uint16_t(5));
        QCOMPARE(usbdevs_dev_take_reopened(slot(0)), 0); // a late arrival, nothing was lost
    }

    // Tries are bounded too: a node that never appears is given up.
    void openTriesAreBounded()
    {
        startDiscovery();
        Capture cap;
        unit(0).refuseOpens(60000);
        unit(0).plug();
        QTRY_VERIFY_WITH_TIMEOUT(cap.err().contains("usb 1-1: cannot be opened"), 5000);
        QCOMPARE(occupied(group), 0);
        // Given up once, and then left alone: no further try comes in the
        // time the next step of the back-off (1.6 s after the last try)
        // would have taken, and a slow machine only gives it longer.
        QTest::qWait(2000);
        QCOMPARE(cap.err().count("cannot be opened"), 1);
        QCOMPARE(cap.out().count("ERROR"), 2);
    }

    // One vendor IN request through libusb and the emulation.
    void benchmarkRoundTrip()
    {
        startDiscovery();
        plugAndWait(0);
        uint8_t buf[64];
        uint16_t got = 0;
        QBENCHMARK {
            usbdevs_dev_vendor_request_in(slot(0), 0x1E, 0, 0, 64, buf, &got);
        }
        QCOMPARE(got, uint16_t(5));
    }

    void nullSlotFailsSilently()
    {
        Capture cap;
        uint8_t buf[64] = {};
        uint16_t got = 5;
        QCOMPARE(usbdevs_dev_vendor_request_out(nullptr, 0x1D, 0, 0, 2, buf), T_ERR_FAIL);
        QCOMPARE(usbdevs_dev_vendor_request_in(nullptr, 0x1E, 0, 0, 64, buf, &got), T_ERR_FAIL);
        QCOMPARE(got, uint16_t(0));
        usbdevs_t empty = {};
        usbdevs_dev_t *dev = nullptr;
        QCOMPARE(usbdevs_get_dev(&empty, &dev, 0), T_ERR_FAIL);
        QCOMPARE(dev, static_cast<usbdevs_dev_t *>(nullptr));
        QCOMPARE(cap.out(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestUsbdevs)
#include "test_usbdevs.moc"
