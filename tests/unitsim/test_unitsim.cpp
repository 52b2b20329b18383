// The simulated unit itself, driven through the product's USB layer with raw
// control messages: firmware answers, mixer model, fault injection, plug
// cycles and the log.
#include <QtTest>

#include "testtiming.h"
#include "unitsim.h"
#include "usbdevs.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Built during static initialisation, so its one unit exists before the test object and before
// initTestCase() looks for devices.
unitsim::Testbed bed(1);

// QByteArray::fromHex() skips characters that are not hex digits, so messages may be written with
// or without spaces.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Items of one reply, as (tag, value or bytes).
struct Item {
    int tag;
    int type;
    // Filled for types 2 to 4; bytes is filled for type 5, and both stay empty for type 1.
    uint32_t value;
    QByteArray bytes;
};

// Decodes a reply apart from the firmware's own parser. It stops quietly at the end item, at an
// unknown type or at a cut item, so tests compare the number of items to notice a short reply.
std::vector<Item> items(const QByteArray &m)
{
    std::vector<Item> out;
    int pos = 0;
    while (m.size() - pos >= 2) {
        Item it{uint8_t(m[pos]), uint8_t(m[pos + 1]), 0, {}};
        const auto *p = reinterpret_cast<const uint8_t *>(m.constData()) + pos + 2;
        int size;
        switch (it.type) {
        case 0: return out;
        case 1: size = 2; break;
        case 2: size = 3; it.value = p[0]; break;
        case 3: size = 4; it.value = p[0] | (p[1] << 8); break;
        case 4: size = 6; it.value = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); break;
        case 5: size = 3 + p[0]; it.bytes = m.mid(pos + 3, p[0]); break;
        default: return out;
        }
        // An item that runs past the end of the message is dropped, not returned with part of its
        // data.
        if (pos + size > m.size())
            return out;
        out.push_back(it);
        pos += size;
    }
    return out;
}

} // namespace

// One unit and one device table serve the whole run, and Qt Test runs the slots in the order they
// are declared. What a test leaves in the mixer model therefore stays until the next replug, and
// some tests rely on fields that nobody has written since then. A new test that changes the model
// has to be checked against those after it.
class TestUnitsim : public QObject {
    Q_OBJECT

private:
    // Holds the product's device table. Entry 0 is the simulated unit, and its interface pointer
    // is non-null only while the product has the device.
    moxctl_group_t group{};
    unitsim::Unit &unit() { return bed.unit(0); }
    usbdevs_dev_t *slot() { return &group.devs.devs[0]; }

    // True means only that the transfer succeeded. The firmware may still have refused the
    // content, which shows in mixer().rejected.
    bool send(const QByteArray &m)
    {
        return usbdevs_dev_vendor_request_out(slot(), 0x1D, 0, 0, uint16_t(m.size()),
                                              m.constData()) == T_ERR_OK;
    }
    QByteArray recv()
    {
        uint8_t buf[64];
        uint16_t got = 0;
        // A failed transfer returns this marker instead of an empty array, so a comparison with it
        // tells a failure from a reply without data.
        if (usbdevs_dev_vendor_request_in(slot(), 0x1E, 0, 0, 64, buf, &got) != T_ERR_OK)
            return QByteArray("failed");
        // Only the bytes actually transferred are returned, so shortened replies can be compared
        // exactly.
        return QByteArray(reinterpret_cast<char *>(buf), got);
    }
    // Sends a request and collects n replies.
    std::vector<QByteArray> ask(const QByteArray &m, int n)
    {
        std::vector<QByteArray> r;
        if (!send(m))
            return r;
        // Asking for one reply more than the answer has shows the ready report behind it, which
        // proves that nothing else was queued.
        for (int i = 0; i < n; ++i)
            r.push_back(recv());
        return r;
    }
    // Takes the unit through a full plug cycle, which also gives it a fresh mixer model. Each QTRY
    // macro runs the event loop until the product has noticed the change; plugging in before the
    // removal is handled is a case of its own, tested in unplugMidExchangeThenReplugAtOnce().
    void replug()
    {
        unit().unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!slot()->interface, 5000);
        unit().plug();
        QTRY_VERIFY_WITH_TIMEOUT(slot()->interface, 5000);
    }

private slots:
    void initTestCase()
    {
        moxctl_group_init(&group);
        // No waiting is needed here: the unit is already plugged in, and the group finds it during
        // its own initialisation.
        QVERIFY(slot()->interface);
    }

    void cleanupTestCase()
    {
        // The table is this object's: close its device before it goes.
        usbdevs_release(&group.devs);
    }

    // Qt Test calls this before every test function and every data row. It restores the options
    // and empties the log but leaves the mixer model alone, and it replugs only when an earlier
    // test left the unit out.
    void init()
    {
        if (!unit().isPlugged() || !slot()->interface)
            replug();
        unit().setOptions(unitsim::UnitOptions());
        unit().clearLog();
    }

    void readyPoll()
    {
        // Tag a1, type 2, value 1, then the end item: the unit is ready and has nothing to report.
        QCOMPARE(recv(), hex("a102010000"));
        // Exactly two polls answer 0 before the unit is ready again.
        unit().busyPolls(2);
        QCOMPARE(recv(), hex("a102000000"));
        QCOMPARE(recv(), hex("a102000000"));
        QCOMPARE(recv(), hex("a102010000"));
        unit().setNoReadyItem(true);
        QCOMPARE(recv(), hex("0000"));
        unit().setNoReadyItem(false);
        unit().pushDebugText("hello");
        // The text follows the ready item in the same message: tag 12, type 5, length 5. The next
        // poll shows that it is sent once only.
        QCOMPARE(recv(), hex("a10201120505") + "hello" + hex("0000"));
        QCOMPARE(recv(), hex("a102010000"));
    }

    // Each row writes a field that no other row writes, because the model is not reset between
    // rows. None of them addresses input 2, whose command count eqCompressorAndRouting() checks.
    void commandsReachTheModel_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // The fader byte fa is -6 as a signed byte.
        QTest::newRow("fader input 1 -6 dB") << hex("61 02 04 62 02 01 81 02 fa 00 00") << "in1.fader" << -6;
        // Channel byte 10 is hexadecimal for input 16, and 81 is -127.
        QTest::newRow("fader infinity") << hex("61 02 04 62 02 10 81 02 81 00 00") << "in16.fader" << -127;
        QTest::newRow("pan L") << hex("6102046202038202810000") << "in3.pan" << -127;
        QTest::newRow("mute") << hex("6102046202058302010000") << "in5.mute" << 1;
        QTest::newRow("solo") << hex("6102046202068402010000") << "in6.solo" << 1;
        QTest::newRow("phase") << hex("6102046202078502010000") << "in7.phase" << 1;
        QTest::newRow("bus right fader") << hex("6102026202028102fd0000") << "bus2.fader" << -3;
        QTest::newRow("bus left mute") << hex("6102026202018302010000") << "bus1.mute" << 1;
        // The bus switch and the bypass belong to the whole unit, so these messages carry no
        // channel address.
        QTest::newRow("computer to bus") << hex("4402010000") << "sendStereoBus" << 1;
        QTest::newRow("true bypass") << hex("4502010000") << "trueBypass" << 1;
    }

    void commandsReachTheModel()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, field);
        QFETCH(int, expected);
        QVERIFY(send(message));
        const unitsim::MixerState m = unit().mixer();
        // The conditional keeps the failure text from indexing an empty list when nothing was
        // rejected.
        QVERIFY2(m.rejected.empty(), qPrintable(m.rejected.empty() ? QString() : m.rejected[0]));
        // Stays at kUnset when the row's field matches none of the names below.
        int got = unitsim::kUnset;
        if (field == "in1.fader") got = m.input(1).fader;
        if (field == "in16.fader") got = m.input(16).fader;
        if (field == "in3.pan") got = m.input(3).pan;
        if (field == "in5.mute") got = m.input(5).mute;
        if (field == "in6.solo") got = m.input(6).solo;
        if (field == "in7.phase") got = m.input(7).phase;
        if (field == "bus2.fader") got = m.bus[1].fader;
        if (field == "bus1.mute") got = m.bus[0].mute;
        if (field == "sendStereoBus") got = m.sendStereoBus;
        if (field == "trueBypass") got = m.trueBypass;
        QCOMPARE(got, expected);
    }

    void eqCompressorAndRouting()
    {
        // EQ: input 2, band 3, gain 10, freq 40, Q 5, on.
        QVERIFY(send(hex("61 02 04 62 02 02 51 02 03 52 02 0a 53 02 28 54 02 05 55 02 01 00 00")));
        // Compressor: input 2: threshold 1, ratio 2, attack 3, release 4, gain 5, link 2, on.
        QVERIFY(send(hex("61 02 04 62 02 02 91 02 01 92 02 02 93 02 03 94 02 04 95 02 05 96 02 02 97 02 01 00 00")));
        // Routing: computer 3 to line output 8.
        QVERIFY(send(hex("61 02 03 62 02 03 41 01 61 02 01 62 02 08 42 01 43 01 00 00")));
        // A snapshot taken after all three messages, so it also shows that none of them disturbed
        // what the others set.
        const unitsim::MixerState m = unit().mixer();
        QVERIFY(m.rejected.empty());
        const unitsim::EqBand &b = m.input(2).eq[2];
        QCOMPARE(b.gain, 10);
        QCOMPARE(b.freq, 40);
        QCOMPARE(b.q, 5);
        QCOMPARE(b.on, 1);
        // Band 1 stays untouched, so the band item selected band 3 alone.
        QCOMPARE(m.input(2).eq[0].gain, unitsim::kUnset);
        const unitsim::Compressor &c = m.input(2).comp;
        QCOMPARE(QVector<int>({c.threshold, c.ratio, c.attack, c.release, c.gain, c.link, c.on}),
                 QVector<int>({1, 2, 3, 4, 5, 2, 1}));
        // The EQ and the compressor message count once each, however many items they hold. The
        // value holds only while no earlier test addresses input 2 without a replug in between.
        QCOMPARE(m.input(2).commands, 2);
        // Line output 8 is index 7. The message gives the address twice, first for the source 3/3
        // and then for the destination 1/8.
        QCOMPARE(m.lineOut[7].group, 3);
        QCOMPARE(m.lineOut[7].number, 3);
        QCOMPARE(m.routings, 1);
    }

    // Each row breaks one rule: channel 0x11 is input 17, an item comes without an address or
    // without a band, a tag is unknown, the routing destination is in group 4 instead of 1, or the
    // message stops before the fader's value byte.
    void unusableCommandsAreRejected_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("input 17") << hex("6102046202118102000000");
        QTest::newRow("no channel") << hex("8102000000");
        QTest::newRow("unknown tag") << hex("7702000000");
        QTest::newRow("EQ without band") << hex("61020462020152020a0000");
        QTest::newRow("route to input") << hex("61 02 03 62 02 01 41 01 61 02 04 62 02 01 42 01 43 01 00 00");
        QTest::newRow("truncated") << hex("61 02 04 62 02 01 81 02");
    }

    void unusableCommandsAreRejected()
    {
        QFETCH(QByteArray, message);
        // The transfer itself succeeds; the refusal is visible only in the model.
        QVERIFY(send(message));
        QVERIFY(!unit().mixer().rejected.empty());
        replug(); // a fresh model for the next row
        QVERIFY(unit().mixer().rejected.empty());
    }

    void informationReply()
    {
        unitsim::UnitOptions o;
        o.firmwareVersion = 0x1234;
        o.build = 42;
        // Longer than a message can carry, to exercise the cut to 61 bytes.
        o.productName = QByteArray(70, 'n');
        o.infoDebugText = "boot";
        o.emptyNameFirst = true;
        unit().setOptions(o);
        // Four reads: the empty name, the version data, the real name and the ready report.
        const auto r = ask(hex("31010000"), 4);
        QCOMPARE(r[0], hex("340500") + hex("0000"));
        const auto a = items(r[1]);
        // Debug text, version, build, date and time. The short debug text leaves room for both
        // date and time in this message; a long one could push them out.
        QCOMPARE(int(a.size()), 5);
        QCOMPARE(a[0].tag, 0x12);
        QCOMPARE(a[0].bytes, QByteArray("boot"));
        QCOMPARE(a[1].tag, 0x32);
        QCOMPARE(a[1].type, 3);
        QCOMPARE(a[1].value, 0x1234u);
        QCOMPARE(a[2].tag, 0x33);
        QCOMPARE(a[2].value, 42u);
        QCOMPARE(a[3].bytes, o.buildDate);
        QCOMPARE(a[4].bytes, o.buildTime);
        QCOMPARE(r[2].size(), 64); // 61 name bytes, no room for the end item
        QCOMPARE(items(r[2])[0].bytes, QByteArray(61, 'n'));
        QCOMPARE(r[3], hex("a102010000")); // nothing more to say
    }

    void meterRecordsSpreadOverMessages_data()
    {
        QTest::addColumn<int>("perMessage");
        QTest::addColumn<int>("extra");
        QTest::newRow("6 per message") << 6 << 0;
        QTest::newRow("1 per message") << 1 << 0;
        QTest::newRow("4 per message") << 4 << 0;
        QTest::newRow("2 records too many") << 6 << 2;
    }

    void meterRecordsSpreadOverMessages()
    {
        QFETCH(int, perMessage);
        QFETCH(int, extra);
        unit().setRecordsPerMessage(perMessage);
        unit().setExtraRecords(extra);
        // Every input gets its own level, so a record in the wrong place shows up as a wrong
        // value.
        for (int ch = 1; ch <= 16; ++ch)
            unit().setLevel(4, ch, uint16_t(ch * 1000));
        unit().setLevel(2, 1, 32768);
        // The largest 16-bit level, which must come back without a sign or a cut.
        unit().setLevel(2, 2, 65535);
        const int total = 18 + extra;
        // Rounded up: 18 records at 4 per message give 21 / 4 = 5 messages, and 20 at 6 give 25 /
        // 6 = 4.
        const int messages = (total + perMessage - 1) / perMessage;
        const auto r = ask(hex("71010000"), messages + 1);
        std::vector<Item> all;
        for (int i = 0; i < messages; ++i) {
            const auto it = items(r[size_t(i)]);
            // Each record is three items: group, number and level. The last message holds what
            // remains, for example 2 records of 18 at 4 per message.
            QCOMPARE(int(it.size()), 3 * std::min(perMessage, total - i * perMessage));
            all.insert(all.end(), it.begin(), it.end());
        }
        QCOMPARE(r[size_t(messages)], hex("a102010000"));
        for (int k = 0; k < total; ++k) {
            // Records 0 to 15 are the inputs, 16 and 17 the two buses, and those from 18 on are
            // the extra ones, which are inputs again.
            const int group = (k < 16 || k >= 18) ? 4 : 2;
            // Record 16 gives bus 1 and record 17 bus 2; record 18 starts over at input 1.
            const int number = k < 16 ? k + 1 : k < 18 ? k - 15 : (k - 18) % 16 + 1;
            const uint32_t level = k < 16 ? uint32_t(number * 1000) : k == 16 ? 32768u
                                 : k == 17 ? 65535u : uint32_t(number * 1000);
            QCOMPARE(all[size_t(3 * k)].tag, 0x61);
            QCOMPARE(int(all[size_t(3 * k)].value), group);
            QCOMPARE(int(all[size_t(3 * k + 1)].value), number);
            QCOMPARE(all[size_t(3 * k + 2)].tag, 0x72);
            QCOMPARE(all[size_t(3 * k + 2)].value, level);
        }
    }

    void gainReduction()
    {
        unit().setGainReduction(5, 1234);
        unit().setGainReduction(6, 99);
        auto r = ask(hex("620205610204b1010000"), 1);
        // The level bytes d2 04 are 0x04d2, which is 1234. The request names the number before the
        // group, which works because both are read before the b1 item.
        QCOMPARE(r[0], hex("610204620205b203d2040000"));
        unit().setGainReductionListAll(true);
        r = ask(hex("620206610204b1010000"), 3);
        std::vector<Item> all;
        for (const QByteArray &m : r) {
            const auto it = items(m);
            all.insert(all.end(), it.begin(), it.end());
        }
        // 16 inputs with three items each, spread over the three messages asked for.
        QCOMPARE(int(all.size()), 48);
        // Input 6 is the sixth record, so its items are at 15, 16 and 17.
        QCOMPARE(all[15].tag, 0x61);
        QCOMPARE(all[16].value, 6u);
        QCOMPARE(all[17].tag, 0xB2);
        QCOMPARE(all[17].value, 99u);
    }

    void smallQueriesAndDebugCommands()
    {
        unitsim::UnitOptions o;
        o.autoPowerSave = 3;
        unit().setOptions(o);
        QCOMPARE(ask(hex("14010000"), 1)[0], hex("1502030000"));
        QVERIFY(send(hex("13010000")));
        QVERIFY(send(hex("1602050000")));
        // The value bytes 40 9c 00 00 are 0x9c40, lowest byte first, or 40000.
        QVERIFY(send(hex("1704409c00000000")));
        const unitsim::MixerState m = unit().mixer();
        QCOMPARE(m.ledAllOn, 1);
        QCOMPARE(m.throughMode, 5);
        QCOMPARE(m.debugHz, int64_t(40000));
        QVERIFY(m.rejected.empty());
    }

    void firmwareUpload()
    {
        unitsim::UploadPolicy policy;
        // An offset of -1 makes the unit report the number of bytes it has received, here 0; the
        // second entry reports 5 although nothing has arrived.
        policy.script = {{0, -1}, {100, 5}}; // no room yet, then a wrong offset
        policy.room = 200;
        unit().setUploadPolicy(policy);
        QByteArray image;
        // The bytes run from 0 to 129, all different, so a lost or swapped piece changes the
        // comparison below. The last two lie above 127 and check that the checksum adds unsigned
        // bytes.
        for (int i = 0; i < 130; ++i)
            image.append(char(i));
        // 0x82 is 130, the size announced for the image.
        QVERIFY(send(hex("2104") + QByteArray::fromHex("82000000") + hex("0000")));
        // Sends one status query and returns room and offset, in the order in which the firmware
        // puts the two items.
        auto status = [&] {
            const auto it = items(ask(hex("22010000"), 1)[0]);
            return std::make_pair(it.at(0).value, it.at(1).value);
        };
        QCOMPARE(status(), std::make_pair(0u, 0u));
        QCOMPARE(status(), std::make_pair(100u, 5u));
        // The policy allows 200 bytes, but the unit offers no more than the 130 still missing.
        QCOMPARE(status(), std::make_pair(130u, 0u)); // script used up: what is missing
        // 0x3d is 61 bytes of data, which with the 3-byte header fill a 64-byte message and leave
        // no room for an end item.
        QVERIFY(send(hex("25053d") + image.mid(0, 61)));
        QVERIFY(send(hex("25053d") + image.mid(61, 61)));
        // The last 8 bytes go under tag 26, and this shorter message has room for the end item.
        QVERIFY(send(hex("260508") + image.mid(122, 8) + hex("0000")));
        QCOMPARE(status(), std::make_pair(0u, 130u)); // complete
        uint32_t sum = 0;
        for (char c : image)
            sum += uint8_t(c);
        // Asks for the checksum with argument 1; the model records the argument, and the sum
        // covers the data alone.
        const auto c = items(ask(hex("270401000000") + hex("0000"), 1)[0]);
        QCOMPARE(c.at(0).tag, 0x28);
        QCOMPARE(c.at(0).value, sum);
        const unitsim::Upload u = unit().mixer().upload;
        QCOMPARE(u.size, int64_t(130));
        QCOMPARE(u.data, image);
        QCOMPARE(u.pieceTags, std::vector<int>({0x25, 0x25, 0x26}));
        QCOMPARE(u.pieceSizes, std::vector<int>({61, 61, 8}));
        // Three status queries before the data and one after it.
        QCOMPARE(u.statusQueries, 4);
        QCOMPARE(u.checksumArg, 1u);
    }

    void rawRepliesComeFirst()
    {
        // Queued before the request on purpose: the request clears old answers but not raw
        // replies. The message is an incomplete item and has to reach the host unchanged.
        unit().queueRawReply(hex("7202"));
        const auto r = ask(hex("14010000"), 2);
        QCOMPARE(r[0], hex("7202"));
        QCOMPARE(r[1], hex("1502000000"));
    }

    void injectedFaults()
    {
        // The two failures are used up by the send and the read that follow.
        unit().failNext(2);
        QVERIFY(!send(hex("6102046202018102010000")));
        QCOMPARE(recv(), QByteArray("failed"));
        // The failed message never reached the model. This needs a fader nobody has set since the
        // last replug, which unusableCommandsAreRejected() provides.
        QCOMPARE(unit().mixer().input(1).fader, unitsim::kUnset);
        QVERIFY(send(hex("6102046202018102010000")));
        QCOMPARE(unit().mixer().input(1).fader, 1);

        // One reply is cut to 2 bytes. The rest of it is lost and does not show up in the next
        // read.
        unit().shortReplies(1, 2);
        QCOMPARE(recv(), hex("a102"));
        QCOMPARE(recv(), hex("a102010000"));

        // A late answer within the host's timeout still arrives, while this
        // thread is blocked in the transfer and runs no event loop.
        unit().stallNext(1, 100);
        QCOMPARE(recv(), hex("a102010000"));
    }

    void unplugMidExchange()
    {
        const int number = unit().deviceNumber();
        // Counts transfers: the first still works, and the unit disappears with the second.
        unit().unplugAfter(2);
        QCOMPARE(recv(), hex("a102010000"));
        QCOMPARE(recv(), QByteArray("failed"));
        // The transfer fails at once, but the product drops its device only when the event loop
        // handles the removal.
        QTRY_VERIFY_WITH_TIMEOUT(!slot()->interface, 5000);
        QVERIFY(!unit().isPlugged());
        unit().plug();
        QTRY_VERIFY_WITH_TIMEOUT(slot()->interface, 5000);
        // Like a real bus, the simulated one gives a device a new number when it is plugged in
        // again, so its node path changes too.
        QVERIFY(unit().deviceNumber() != number);
        QCOMPARE(unit().devNode(), QString("/dev/bus/usb/001/%1").arg(unit().deviceNumber(), 3, 10, QChar('0')));
    }

    // Plugged in again before the event loop has finished the removal.
    void unplugMidExchangeThenReplugAtOnce()
    {
        unit().unplugAfter(1);
        QCOMPARE(recv(), QByteArray("failed"));
        unit().plug();
        QVERIFY(unit().isPlugged());
        // The interface pointer alone could still belong to the device that was removed. Exactly
        // one open client shows that the old node is closed and the new one is open.
        QTRY_VERIFY_WITH_TIMEOUT(slot()->interface && unit().openClients() == 1, 5000);
        QCOMPARE(recv(), hex("a102010000"));
        // Handling the old removal late must not take the newly plugged unit away.
        QVERIFY(unit().isPlugged());
    }

    void replugResetsTheModel()
    {
        QVERIFY(send(hex("6102046202018102010000")));
        // Far more busy polls than this test reads, so the ready answer at the end can only come
        // from the reset.
        unit().busyPolls(50);
        replug();
        QCOMPARE(unit().mixer().input(1).fader, unitsim::kUnset);
        QCOMPARE(recv(), hex("a102010000"));
    }

    void logLines()
    {
        // The process id keeps test runs at the same time from sharing a file.
        const QString path = QDir::temp().filePath(QStringLiteral("unitsim-log-%1").arg(getpid()));
        QVERIFY(bed.setLogFile(path));
        QStringList heard;
        bed.setLogListener([&](const QString &l) { heard << l; });
        QVERIFY(send(hex("4402010000")));
        QCOMPARE(recv(), hex("a102010000"));
        // The listener refers to the local list heard, so it has to go before this function
        // returns.
        bed.setLogListener(nullptr);
        bed.setLogFile(QStringLiteral("/dev/null"));
        const auto log = unit().log();
        // init() emptied the log, so it holds just this one message and its answer.
        QCOMPARE(int(log.size()), 2);
        // A line is a time in milliseconds, the direction and at least one byte as two hex digits,
        // separated by single spaces.
        QRegularExpression re("^\\d+ (OUT|IN) [0-9a-f]{2}( [0-9a-f]{2})*$");
        QVERIFY(re.match(log[0].line()).hasMatch());
        QVERIFY(log[0].line().endsWith(" OUT 44 02 01 00 00"));
        QVERIFY(log[1].line().endsWith(" IN a1 02 01 00 00"));
        QVERIFY(log[0].ms <= log[1].ms);
        // Listener, file and log() have to agree on the same lines in the same order.
        QCOMPARE(heard, QStringList({log[0].line(), log[1].line()}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.readAll()), log[0].line() + "\n" + log[1].line() + "\n");
        f.remove();
        QCOMPARE(int(unit().outMessages().size()), 1);
    }

    // Idle, the node is not ready for poll, so an event loop watching it
    // sleeps instead of spinning.
    void idleNodeIsNotPollable()
    {
        const int fd = open(unit().devNode().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // usbfs reports finished asynchronous requests as POLLOUT, which is why the test watches
        // for writing and not for reading.
        pollfd p = {fd, POLLOUT, 0};
        // With a timeout of 0 poll() returns at once, and 0 means that no event is pending, not
        // even an error or hang-up.
        QCOMPARE(poll(&p, 1, 0), 0);
        close(fd);
    }

    // A product may open the node the instant the unit shows up. Watched
    // from another thread, the node already answers when the device first
    // becomes visible in sysfs (and so before it is announced).
    void answersFromTheMomentItIsVisible()
    {
        for (int cycle = 0; cycle < 10; ++cycle) {
            unit().unplug();
            QTRY_VERIFY_WITH_TIMEOUT(!slot()->interface, 5000);
            const QByteArray sys = (bed.rootDir() +
                                    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1").toLocal8Bit();
            // The path has to be gone first, or the watcher would take the previous cycle's device
            // for the new one.
            QVERIFY(access(sys.constData(), F_OK) != 0);
            // -1 means that the device never became visible in time, 0 that it was visible but did
            // not answer, and 1 that it answered.
            std::atomic<int> answered{-1};
            std::thread watcher([&] {
                const auto end = std::chrono::steady_clock::now()
                                 + std::chrono::milliseconds(testtime::allowed(5000));
                // Checks without sleeping in between, to catch the device as early as possible;
                // the deadline ends the thread if it never appears.
                while (access(sys.constData(), F_OK) != 0)
                    if (std::chrono::steady_clock::now() > end)
                        return;
                const int fd = open(unit().devNode().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
                uint32_t caps = 0;
                // A capabilities query needs a reply from the node's handler, so it proves more
                // than a successful open() does.
                answered = fd >= 0 && ioctl(fd, USBDEVFS_GET_CAPABILITIES, &caps) == 0 ? 1 : 0;
                if (fd >= 0)
                    close(fd);
            });
            unit().plug();
            // The thread uses locals of this cycle, so it must end before they go out of scope,
            // also when the check below fails.
            watcher.join();
            QVERIFY2(answered == 1, qPrintable(QString("cycle %1: %2").arg(cycle).arg(int(answered))));
        }
        // Lets the product open the device from the last cycle before the next test starts.
        QTRY_VERIFY_WITH_TIMEOUT(slot()->interface, 5000);
    }

    // Device numbers come round again; a node path gets its handler anew.
    void manyPlugCycles()
    {
        unitsim::Unit &u = unit();
        const int first = u.deviceNumber();
        // Numbers 2 to 127 are 126 values, so 130 cycles have to reuse some. If numbers are handed
        // out in turn, a multiple of 126 would end on the first one again and break the comparison
        // below.
        for (int i = 0; i < 130; ++i) {
            u.unplug();
            u.plug();
        }
        QVERIFY(u.deviceNumber() >= 2 && u.deviceNumber() <= 127);
        QVERIFY(u.deviceNumber() != first);
        // The loop above never ran the event loop, so the product has to work through all the plug
        // events here, which is why it gets longer than elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(slot()->interface && unit().openClients() == 1, 10000);
        QCOMPARE(recv(), hex("a102010000"));
    }

    void twoUnitsAtOnce()
    {
        unitsim::UnitOptions o;
        o.productName = "Second";
        unitsim::Unit &second = bed.addUnit(o);
        // The first unit holds entry 0, so the second one appears in entry 1.
        QTRY_VERIFY_WITH_TIMEOUT(group.devs.devs[1].interface, 5000);
        const uint8_t m[] = {0x45, 0x02, 0x01, 0x00, 0x00};
        QCOMPARE(usbdevs_dev_vendor_request_out(&group.devs.devs[1], 0x1D, 0, 0, 5, m), T_ERR_OK);
        QCOMPARE(second.mixer().trueBypass, 1);
        // The command went to the second unit alone. The check needs the first unit's bypass to be
        // unset, as it is after the replugs of earlier tests.
        QCOMPARE(unit().mixer().trueBypass, unitsim::kUnset);
        QCOMPARE(bed.unitCount(), 2);
        QCOMPARE(second.registryName(), QString("usb 1-2"));
        // The unit stays in the testbed, so it is at least unplugged to free its entry in the
        // table.
        second.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!group.devs.devs[1].interface, 5000);
    }
};

// The tests need an event loop for plug events but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestUnitsim)
#include "test_unitsim.moc"
