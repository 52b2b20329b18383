// The control protocol against the simulated unit, through the real USB
// layer: what goes out on the wire, how replies are read, the retry and poll
// bounds, and the diagnostics of each failing step.
#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "moxctl.h"
#include "stdoutcapture.h"
#include "testtiming.h"
#include "unitsim.h"

namespace {

// Held as an int because QCOMPARE wants like types on both sides, and the model's group number is
// compared with it.
const int kIn = MOXMSG_DATA_CH_INPUT;

// fromHex skips characters that are not hex digits, so the messages below can be written with a
// space between bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a complete diagnostic, for example "../moxtest/moxctl:78:ERROR". The number is part of
// the compared text, so a diagnostic of the control layer that comes out under another number
// fails the cases that expect it here.
QByteArray ctlLine(int line)
{
    return QByteArray("../moxtest/moxctl:") + QByteArray::number(line) + ":ERROR";
}

// Keeps the order given, since the cases compare whole lists: a diagnostic that is missing,
// repeated or out of order fails just as a wrong one does.
QByteArrayList ctlLines(const QList<int> &lines)
{
    QByteArrayList out;
    for (int l : lines)
        out << ctlLine(l);
    return out;
}

// The control layer's own diagnostics; the USB layer may add its own lines
// on a failed transfer, which are not this layer's business.
QByteArrayList ctlDiagnostics(const QByteArray &text)
{
    QByteArrayList out;
    // Splitting on the newline leaves the bare text, which must equal ctlLine's result exactly.
    // Debug text and progress lines lack the prefix and drop out here as well.
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith("../moxtest/moxctl:"))
            out << line;
    return out;
}

// Runs `fn` on a helper thread once `ready` holds, to reach into a blocking
// call on the test thread the way the device thread's owner would.
class Watcher
{
public:
    // The thread starts in the initialiser list and keeps its own copies of both functions. What
    // those functions point to must stay alive until the destructor has joined the thread.
    Watcher(std::function<bool()> ready, std::function<void()> fn)
        : m_thread([this, ready, fn] {
              // Polls once a millisecond, so `fn` runs a little after the condition first holds.
              // Cases that use this must allow for the few transfers made in between.
              while (!m_quit && !ready())
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              // When the watched call returns before the condition was met, the destructor ends
              // the wait and `fn` is skipped, so no late action reaches the next case.
              if (!m_quit)
                  fn();
          })
    {
    }
    ~Watcher()
    {
        // The flag has to be raised before the join: with a condition that never comes true, the
        // thread would otherwise poll for good and the join would never return.
        m_quit = true;
        m_thread.join();
    }

private:
    // Declared before the thread because members are initialised in this order, and the new thread
    // reads the flag at once.
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace

// Qt Test runs the private slots in the order declared, and a function with a matching _data slot
// once per row. init and cleanup surround each row. All cases share one simulated unit and one
// open handle, so a case may change the unit's settings but relies on those two slots to get back
// to the common starting state.
class TestMoxCtl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void faderCommandBytes();
    void commandLayout_data();
    void commandLayout();
    void commandsReachModel();
    void readyPoll_data();
    void readyPoll();
    void sendRetries_data();
    void sendRetries();
    void receiveLongCapacity();
    void receiveReadsOnlyWhatArrived();
    void information();
    void informationDebugText_data();
    void informationDebugText();
    void informationNameLimits();
    void informationWrongType_data();
    void informationWrongType();
    void informationTimeout();
    void meter_data();
    void meter();
    void meterRecordAcrossMessages();
    void meterTimeout();
    void gainReduction();
    void gainReductionTakesOnlyItsChannel();
    void upload_data();
    void upload();
    void uploadWaitsForOffsetAndRoom();
    void uploadDebugText();
    void uploadStopsOnRequest();
    void checksumAndPowerSave();
    void debugTextRead();
    void stopRequestEndsReadyPoll();
    void unplugged_data();
    void unplugged();
    void unpluggedMidway_data();
    void unpluggedMidway();

private:
    // The test bed is created with a single unit, so index 0 is the one that all cases talk to.
    unitsim::Unit &unit() { return m_bed->unit(0); }
    bool acquire();
    bool slotFreed();
    void drain();
    // Transfers of the last operation: INs before the first OUT, OUTs.
    int readyPollsBeforeSend() const;

    unitsim::Testbed *m_bed = nullptr;
    moxctl_group_t m_group;
    // The handle taken by acquire. After an unplug its device pointer may still be set while the
    // interface behind it is null, which is why both are tested before it is used again.
    moxctl_t m_mox{nullptr};
};

// Refreshes the table and tries once to take a handle; the callers repeat it through QTRY_VERIFY
// because discovery takes time. The result goes into a local first, so a failed attempt leaves
// m_mox as it was.
bool TestMoxCtl::acquire()
{
    moxctl_group_get_init(&m_group);
    moxctl_t mox{nullptr};
    // A successful call is not enough: the entry must also have a device with an open interface,
    // or the first transfer of the next case would fail.
    if (moxctl_group_get_mox(&m_group, &mox) != T_ERR_OK || !mox.dev || !mox.dev->interface)
        return false;
    m_mox = mox;
    return true;
}

// Tells whether the table has noticed that the unit is gone. Like acquire it is meant to be
// polled, as a single refresh may come before the removal event.
bool TestMoxCtl::slotFreed()
{
    moxctl_group_get_init(&m_group); // delivers pending removals
    return !m_mox.dev || !m_mox.dev->interface;
}

// Reads until the unit has nothing left to say, so that each case starts
// with its first transfer.
void TestMoxCtl::drain()
{
    // The bound keeps a unit that never sends a ready item from hanging the run; after 40 messages
    // the case simply starts.
    for (int i = 0; i < 40; ++i) {
        uint8_t buf[64] = {};
        moxmsg_t msg;
        // A fresh message for each receive, so that the items of the previous reply are not read a
        // second time.
        moxmsg_init(&msg, buf, 64);
        if (moxctl_recv(&m_mox, &msg) != T_ERR_OK)
            return;
        int tag = 0;
        // Looks through all items, since a ready item may follow others in the same reply. Its
        // value is not read: busy or ready, its presence ends the draining.
        while (moxmsg_get(&msg, &tag, nullptr, nullptr, nullptr) == T_ERR_OK)
            if (tag == MOXMSG_CMD_READY)
                return;
    }
}

// Counts from the start of the log, so it depends on init having cleared it. It suits commands
// that make their ready poll and then send once.
int TestMoxCtl::readyPollsBeforeSend() const
{
    int ins = 0;
    for (const unitsim::LogEntry &e : m_bed->unit(0).log()) {
        if (!e.in)
            return ins;
        ++ins;
    }
    // Without any OUT in the log the count is of all INs, which is how a poll that gave up after
    // 100 busy answers shows as 100.
    return ins;
}

void TestMoxCtl::initTestCase()
{
    // Checked first because a failure in this slot makes Qt Test skip the test functions, which
    // could not work without the emulated devices.
    QVERIFY2(unitsim::inMockEnvironment(), "needs LD_PRELOAD=libumockdev-preload.so.0");
    // The emulated unit must exist before discovery starts libusb.
    m_bed = new unitsim::Testbed(1);
    QCOMPARE(moxctl_group_init(&m_group), T_ERR_OK);
    // Discovery runs on its own after the group is initialised, so the unit may not be in the
    // table at the first look; the macro retries until its time-out.
    QTRY_VERIFY(acquire());
}

void TestMoxCtl::cleanupTestCase()
{
    // The table lives in this object, not for the whole run: close its
    // device and free the slot's name before the object goes.
    usbdevs_release(&m_group.devs);
}

// Gives each row the same start: no stop request, a plugged unit, a valid handle, no waiting
// replies and an empty log. The steps depend on one another, as draining needs the handle and the
// handle needs the unit.
void TestMoxCtl::init()
{
    // The stop request belongs to the control layer as a whole, not to a handle, so one left
    // raised by an earlier case would end the waits of this one.
    moxctl_request_stop(false);
    if (!unit().isPlugged()) {
        // Plug in again only once the removal has reached the table, as a
        // person would.
        QTRY_VERIFY(slotFreed());
        unit().plug();
    }
    // After plugging in again the old handle has no interface, so a new one is taken. When the
    // unit stayed connected the existing handle is kept.
    if (!m_mox.dev || !m_mox.dev->interface)
        QTRY_VERIFY(acquire());
    drain();
    // Cleared after draining, because the drain's own INs would otherwise be counted as ready
    // polls of the case.
    unit().clearLog();
}

// Qt Test calls this after a failed row too. A failing QCOMPARE returns from the test function at
// once, so settings are put back here rather than at the end of each case.
void TestMoxCtl::cleanup()
{
    moxctl_request_stop(false);
    if (unit().isPlugged()) {
        unit().setOptions(unitsim::UnitOptions());
        unit().setNoReadyItem(false);
        unit().setExtraRecords(0);
        unit().setRecordsPerMessage(6);
        unit().setGainReductionListAll(false);
        unit().setUploadPolicy(unitsim::UploadPolicy());
        unit().busyPolls(0);
    }
}

// ------------------------------------------------------------------ commands

void TestMoxCtl::faderCommandBytes()
{
    StdoutCapture out;
    // The level travels as an unsigned byte: -6 becomes 250, which is the 0xfa on the wire below,
    // and the model reads it back as -6.
    QCOMPARE(moxctl_set_fader(&m_mox, MOXMSG_DATA_CH_INPUT, 1, uint8_t(-6)), T_ERR_OK);
    QCOMPARE(out.text(), QByteArray());

    const std::vector<unitsim::LogEntry> log = unit().log();
    QCOMPARE(int(log.size()), 2);
    QVERIFY(log[0].in); // the ready poll comes first
    // In USB terms 0xC0 is a vendor request to the device with data coming in, and 0x40 further
    // down is the same with data going out.
    QCOMPARE(int(log[0].requestType), 0xC0);
    QCOMPARE(int(log[0].request), 0x1E);
    // A poll asks for a full 64 bytes whatever the unit has to say, as the length of the reply is
    // not known beforehand.
    QCOMPARE(int(log[0].length), 64);
    QVERIFY(!log[1].in);
    QCOMPARE(int(log[1].requestType), 0x40);
    QCOMPARE(int(log[1].request), 0x1D);
    QCOMPARE(int(log[1].value), 0);
    QCOMPARE(int(log[1].index), 0);
    // Three items of three bytes each, made of tag, type and value, plus the two zero bytes of the
    // end item: 9 + 2 = 11.
    QCOMPARE(int(log[1].length), 11);
    QCOMPARE(log[1].bytes, hex("61 02 04 62 02 01 81 02 fa 00 00"));
    QCOMPARE(unit().mixer().input(1).fader, -6);
}

// The op number selects the case in runCommand, so rows and cases must be changed together. On the
// wire an item is a tag, a type and its value: type 01 carries none, 02 one byte, 03 two bytes and
// 04 four, low byte first, and 05 a length byte followed by that many bytes.
void TestMoxCtl::commandLayout_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("wire");

    // A pan of -127 is 256 - 127 = 129 as an unsigned byte, hence 0x81.
    QTest::newRow("pan") << 0 << hex("61 02 04 62 02 02 82 02 81 00 00");
    QTest::newRow("mute bus") << 1 << hex("61 02 02 62 02 01 83 02 01 00 00");
    QTest::newRow("solo") << 2 << hex("61 02 04 62 02 10 84 02 01 00 00");
    QTest::newRow("phase") << 3 << hex("61 02 04 62 02 05 85 02 01 00 00");
    // EQ and compressor: the on flag goes last although it is passed third.
    QTest::newRow("eq, 23 bytes") << 4
        << hex("61 02 04 62 02 03 51 02 03 52 02 0a 53 02 14 54 02 1e 55 02 01 00 00");
    QTest::newRow("comp, 29 bytes") << 5
        << hex("61 02 04 62 02 04 91 02 0b 92 02 0c 93 02 0d 94 02 0e 95 02 0f 96 02 03 97 02 01 00 00");
    // Group and number occur twice. The pair before item 41 is the source, input 7, and the pair
    // after it the destination, line output 2, so the order of the items carries the meaning.
    QTest::newRow("routing, 20 bytes") << 6
        << hex("61 02 04 62 02 07 41 01 61 02 01 62 02 02 42 01 43 01 00 00");
    QTest::newRow("stereo bus switch") << 7 << hex("44 02 01 00 00");
    QTest::newRow("true bypass") << 8 << hex("45 02 00 00 00");
    QTest::newRow("led all on") << 9 << hex("13 01 00 00");
    QTest::newRow("through mode") << 10 << hex("16 02 02 00 00");
    // 44100 is 0xAC44, sent as 44 ac 00 00; the last two zeros are the end item, not part of the
    // number.
    QTest::newRow("frequency") << 11 << hex("17 04 44 ac 00 00 00 00");
}

// Used both for the wire layout and for the effect on the model. The values within a call are
// mostly different from one another, such as 11 to 15 for the compressor, so that two swapped
// arguments change the bytes.
static t_err_t runCommand(int op, moxctl_t *mox)
{
    const auto in = MOXMSG_DATA_CH_INPUT;
    switch (op) {
    case 0: return moxctl_set_pan(mox, in, 2, uint8_t(-127));
    case 1: return moxctl_set_mute(mox, MOXMSG_DATA_CH_STEREOBUS, 1, 1);
    case 2: return moxctl_set_solo(mox, in, 16, 1);
    case 3: return moxctl_set_phase(mox, in, 5, 1);
    case 4: return moxctl_set_eq(mox, in, 3, 1, MOXMSG_DATA_EQ_BAND_HIGHMID, 10, 20, 30);
    case 5: return moxctl_set_comp(mox, in, 4, 1, 11, 12, 13, 14, 15, MOXMSG_DATA_CH_TYPE_LINK_EVEN);
    case 6: return moxctl_set_assign_ch(mox, in, 7, MOXMSG_DATA_CH_LINEOUT, 2);
    case 7: return moxctl_set_u8(mox, MOXMSG_CMD_SEND_STEREOBUS, 1);
    case 8: return moxctl_set_u8(mox, MOXMSG_CMD_TRUEBYPASS, 0);
    case 9: return moxctl_debug_led_allon(mox);
    case 10: return moxctl_debug_set_through_mode(mox, 2);
    case 11: return moxctl_debug_set_hz(mox, 44100);
    }
    // Reached by an op without a case, so a new row that was forgotten here fails instead of
    // passing with nothing sent.
    return T_ERR_FAIL;
}

void TestMoxCtl::commandLayout()
{
    QFETCH(int, op);
    QFETCH(QByteArray, wire);

    StdoutCapture out;
    QCOMPARE(runCommand(op, &m_mox), T_ERR_OK);
    QCOMPARE(out.text(), QByteArray());
    // A unit that is not busy must be polled once and no more; an extra poll would slow down every
    // command.
    QCOMPARE(readyPollsBeforeSend(), 1);
    const std::vector<QByteArray> sent = unit().outMessages();
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(sent[0], wire);
    // The simulator keeps its own list of messages it would not accept. The conditional in the
    // message argument matters because front() on an empty vector is undefined.
    const std::vector<QString> rejected = unit().mixer().rejected;
    QVERIFY2(rejected.empty(), rejected.empty() ? "" : qPrintable(rejected.front()));
}

void TestMoxCtl::commandsReachModel()
{
    // Routings and LED commands are counted by the model over the whole run, and earlier rows have
    // sent them already, so they are compared as differences from this snapshot.
    const unitsim::MixerState before = unit().mixer();
    for (int op = 0; op <= 11; ++op)
        QCOMPARE(runCommand(op, &m_mox), T_ERR_OK);
    const unitsim::MixerState m = unit().mixer();
    QCOMPARE(m.input(2).pan, -127);
    QCOMPARE(m.bus[0].mute, 1);
    QCOMPARE(m.input(16).solo, 1);
    QCOMPARE(m.input(5).phase, 1);
    // Bands, buses and line outputs are numbered from 1 on the wire but are array elements here:
    // band 3 is eq[2], bus 1 is bus[0] and line output 2 is lineOut[1].
    const unitsim::EqBand &band = m.input(3).eq[2];
    QCOMPARE(band.gain, 10);
    QCOMPARE(band.freq, 20);
    QCOMPARE(band.q, 30);
    QCOMPARE(band.on, 1);
    const unitsim::Compressor &comp = m.input(4).comp;
    QCOMPARE(comp.threshold, 11);
    QCOMPARE(comp.ratio, 12);
    QCOMPARE(comp.attack, 13);
    QCOMPARE(comp.release, 14);
    QCOMPARE(comp.gain, 15);
    // The even link setting has the value 3, the same byte that follows tag 96 in the compressor's
    // wire row.
    QCOMPARE(comp.link, 3);
    QCOMPARE(comp.on, 1);
    QCOMPARE(m.lineOut[1].group, kIn);
    QCOMPARE(m.lineOut[1].number, 7);
    QCOMPARE(m.routings, before.routings + 1);
    QCOMPARE(m.sendStereoBus, 1);
    QCOMPARE(m.trueBypass, 0);
    QCOMPARE(m.ledAllOn, before.ledAllOn + 1);
    QCOMPARE(m.throughMode, 2);
    QCOMPARE(m.debugHz, qint64(44100));
}

// ------------------------------------------------------------------ transport

void TestMoxCtl::readyPoll_data()
{
    QTest::addColumn<int>("busy");         // busy polls before ready
    QTest::addColumn<QByteArray>("raw");   // or this one reply to the first poll
    QTest::addColumn<bool>("noReadyItem");
    QTest::addColumn<int>("polls");
    QTest::addColumn<bool>("sent");

    QTest::newRow("ready at once") << 0 << QByteArray() << false << 1 << true;
    // The last ready item of a reply decides, so two busy items followed by a ready one cost no
    // further poll.
    QTest::newRow("busy, busy, ready in one reply") << 0 << hex("a1 02 00 a1 02 00 a1 02 01 00 00") << false << 1 << true;
    QTest::newRow("ready flag as 16-bit") << 0 << hex("a1 03 00 01 00 00") << false << 1 << true;
    QTest::newRow("no ready item counts as ready") << 0 << QByteArray() << true << 1 << true;
    QTest::newRow("empty reply counts as ready") << 0 << hex("00 00") << false << 1 << true;
    QTest::newRow("busy 3 times") << 3 << QByteArray() << false << 4 << true;
    // The limit is 100 polls. With 99 busy answers the hundredth poll is the first to find the
    // unit ready and the command still goes out; one busy answer more uses up the limit, and
    // nothing is sent.
    QTest::newRow("busy 99 times") << 99 << QByteArray() << false << 100 << true;
    QTest::newRow("busy 100 times") << 100 << QByteArray() << false << 100 << false;
}

void TestMoxCtl::readyPoll()
{
    QFETCH(int, busy);
    QFETCH(QByteArray, raw);
    QFETCH(bool, noReadyItem);
    QFETCH(int, polls);
    QFETCH(bool, sent);

    unit().busyPolls(busy);
    unit().setNoReadyItem(noReadyItem);
    // A queued reply is handed out ahead of the unit's own answers, so the first poll meets
    // exactly these bytes.
    if (!raw.isEmpty())
        unit().queueRawReply(raw);

    StdoutCapture out;
    const t_err_t r = moxctl_set_fader(&m_mox, MOXMSG_DATA_CH_INPUT, 1, 0);
    // Ends the capture before the checks, so that their output goes to the real standard output
    // again.
    const QByteArray text = out.text();
    QCOMPARE(r, sent ? T_ERR_OK : T_ERR_FAIL);
    QCOMPARE(readyPollsBeforeSend(), polls);
    // A command whose poll ran out must not be sent anyway: the unit may be unable to take it.
    QCOMPARE(int(unit().outMessages().size()), sent ? 1 : 0);
    // The poll's own time-out has no line; the command names its step.
    QCOMPARE(ctlDiagnostics(text), sent ? QByteArrayList() : ctlLines({1322}));
}

void TestMoxCtl::sendRetries_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("ok");
    // A send makes ten attempts in total, so nine failures are survived by the last one and the
    // tenth failure is final.
    QTest::newRow("three failures, then sent") << 3 << true;
    QTest::newRow("nine failures, then sent") << 9 << true;
    QTest::newRow("ten failures") << 10 << false;
}

void TestMoxCtl::sendRetries()
{
    QFETCH(int, failures);
    QFETCH(bool, ok);

    // The message is put together by hand and sent directly. A command function would poll for
    // ready first, and the injected failures would then strike that poll instead of the sends.
    uint8_t buf[64] = {};
    moxmsg_t msg;
    moxmsg_init(&msg, buf, 64);
    moxmsg_put(&msg, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, 4, 0);
    moxmsg_put(&msg, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, 2, 0);
    moxmsg_put(&msg, MOXMSG_CMD_MUTE, MOXMSG_TYPE_U8, 1, 0);
    moxmsg_put(&msg, 0, MOXMSG_TYPE_END, 0, 0);

    // Counted from here because earlier cases may have sent commands to input 2. The difference
    // shows that a retried message takes effect once, and a failed one not at all.
    const int applied = unit().mixer().input(2).commands;
    unit().failNext(failures);
    StdoutCapture out;
    QElapsedTimer clock;
    clock.start();
    const t_err_t r = moxctl_send(&m_mox, &msg);
    const qint64 elapsed = clock.elapsed();
    QByteArrayList expected;
    // Each failed attempt prints a line of its own, and giving up adds one more: three failures
    // give three lines, ten failures give ten and then the final one.
    for (int i = 0; i < failures; ++i)
        expected << ctlLine(78);
    if (!ok)
        expected << ctlLine(85);
    QCOMPARE(ctlDiagnostics(out.text()), expected);
    QCOMPARE(r, ok ? T_ERR_OK : T_ERR_FAIL);
    QCOMPARE(unit().mixer().input(2).commands, applied + (ok ? 1 : 0));
    // One millisecond is allowed for because the timer reports whole milliseconds. Three failures
    // must take at least 14 ms, nine at least 44.
    QVERIFY2(elapsed >= 5 * failures - 1, "attempts are 5 ms apart");

    // A message longer than one transfer is refused before any attempt.
    std::vector<uint8_t> big(100, 0);
    moxmsg_t longMsg;
    moxmsg_init(&longMsg, big.data(), 100);
    // Tag, type and length byte plus 70 bytes of content make 73, more than the 64 of one
    // transfer.
    moxmsg_put(&longMsg, 0x25, MOXMSG_TYPE_U8_ARRAY, 0, 70);
    // Cleared so that the empty log checked below proves that the refused message caused no
    // transfer at all.
    unit().clearLog();
    StdoutCapture out2;
    QCOMPARE(moxctl_send(&m_mox, &longMsg), T_ERR_FAIL);
    QCOMPARE(ctlDiagnostics(out2.text()), ctlLines({69}));
    QVERIFY(unit().log().empty());
}

// Unlike a send that is too long, a receive into a larger buffer is carried out: it prints a
// diagnostic, asks for the 64 bytes of one transfer and succeeds.
void TestMoxCtl::receiveLongCapacity()
{
    std::vector<uint8_t> big(100, 0);
    moxmsg_t msg;
    moxmsg_init(&msg, big.data(), 100);
    StdoutCapture out;
    QCOMPARE(moxctl_recv(&m_mox, &msg), T_ERR_OK);
    QCOMPARE(ctlDiagnostics(out.text()), ctlLines({102}));
    const std::vector<unitsim::LogEntry> log = unit().log();
    QCOMPARE(int(log.size()), 1);
    QCOMPARE(int(log[0].length), 64);
}

// A reply that ends inside an item must not be completed from the zeroed
// rest of the buffer: 32 03 63 would otherwise read as version 0x0063.
void TestMoxCtl::receiveReadsOnlyWhatArrived()
{
    // Every query polls for ready before it sends its request, so a ready reply is queued first;
    // without it the poll would swallow the reply meant for the query. The same first step recurs
    // in later cases.
    unit().queueRawReply(hex("a1 02 01 00 00"));
    unit().queueRawReply(hex("32 03 63"));
    uint16_t version = 0;
    StdoutCapture out;
    QCOMPARE(moxctl_get_version(&m_mox, &version), T_ERR_OK);
    // The cut item yields nothing and the query goes on receiving until the unit's real answer,
    // version 102, arrives.
    QCOMPARE(int(version), 102);
    QCOMPARE(ctlDiagnostics(out.text()), QByteArrayList());

    // The same through the transport alone: only the three bytes are read.
    unit().queueRawReply(hex("32 03 63"));
    uint8_t buf[64];
    memset(buf, 0, sizeof buf);
    moxmsg_t msg;
    moxmsg_init(&msg, buf, 64);
    QCOMPARE(moxctl_recv(&m_mox, &msg), T_ERR_OK);
    // The buffer is zeroed, so reading on would find a complete item there. The failure shows that
    // the message was limited to the bytes received.
    QCOMPARE(moxmsg_get(&msg, nullptr, nullptr, nullptr, nullptr), T_ERR_FAIL);
}

// ------------------------------------------------------------------ information

void TestMoxCtl::information()
{
    uint16_t version = 0, build = 0;
    uint8_t name[64];
    uint8_t len = 0;
    StdoutCapture out;
    QCOMPARE(moxctl_get_version(&m_mox, &version), T_ERR_OK);
    QCOMPARE(moxctl_get_build(&m_mox, &build), T_ERR_OK);
    QCOMPARE(moxctl_get_productname(&m_mox, name, 64, &len), T_ERR_OK);
    // These are the simulator's default answers, which later cases meet again as 0x66 and 0x07 in
    // raw bytes.
    QCOMPARE(int(version), 102);
    QCOMPARE(int(build), 7);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(name), len), QByteArray("Mox-Tessor"));
    QCOMPARE(moxctl_get_builddate(&m_mox, name, 64, &len), T_ERR_OK);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(name), len), QByteArray("Dec 18 2026"));
    QCOMPARE(moxctl_get_buildtime(&m_mox, name, 64, &len), T_ERR_OK);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(name), len), QByteArray("09:00:00"));
    QCOMPARE(out.text(), QByteArray());

    // Each read is one information request after one ready poll.
    int requests = 0;
    // The five getters send the same request. The unit answers with its information as a whole,
    // and each getter picks out the item with its own tag.
    for (const QByteArray &m : unit().outMessages()) {
        QCOMPARE(m, hex("31 01 00 00"));
        ++requests;
    }
    QCOMPARE(requests, 5);
}

void TestMoxCtl::informationDebugText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("text") << QByteArray("boot ok") << QByteArray("\ndbg:boot ok\n");
    // The length is given explicitly, since a QByteArray made from the bare literal would itself
    // end at the zero byte and the row would test nothing.
    QTest::newRow("stops at a zero byte") << QByteArray("ab\0cd", 5) << QByteArray("\ndbg:ab\n");
}

void TestMoxCtl::informationDebugText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, printed);

    unitsim::UnitOptions opts;
    opts.infoDebugText = text;
    unit().setOptions(opts);
    uint16_t version = 0;
    StdoutCapture out;
    // Debug text may arrive among the information items. It is printed on the way and must neither
    // end the read nor disturb the value.
    QCOMPARE(moxctl_get_version(&m_mox, &version), T_ERR_OK);
    QCOMPARE(int(version), 102);
    QCOMPARE(out.text(), printed);
}

void TestMoxCtl::informationNameLimits()
{
    unitsim::UnitOptions opts;
    opts.productName = "Mox-Tessor Settings Panel Unit";
    opts.emptyNameFirst = true; // an empty name does not end the read
    unit().setOptions(opts);

    uint8_t name[16];
    // The filler makes a write beyond the permitted length visible. The array is twice as long as
    // the limit of 8 passed below, so looking at the next byte stays in bounds.
    memset(name, 0xEE, sizeof name);
    uint8_t len = 0;
    QCOMPARE(moxctl_get_productname(&m_mox, name, 8, &len), T_ERR_OK);
    QCOMPARE(int(len), 8);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(name), 8), QByteArray("Mox-Tess"));
    QCOMPARE(int(name[8]), 0xEE); // nothing past the maximum, no terminator

    // Set back so that the 8 left by the first call cannot be mistaken for a result of the second,
    // which has room for all 30 characters.
    len = 0;
    uint8_t full[64];
    QCOMPARE(moxctl_get_productname(&m_mox, full, 64, &len), T_ERR_OK);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(full), len), opts.productName);
}

void TestMoxCtl::informationWrongType_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expected");

    // A byte array where the version belongs: not copied, and the 16-bit
    // item after it in the same message is not taken either.
    QTest::newRow("version as text") << int(MOXMSG_CMD_VERSION)
        << hex("32 05 02 41 42 32 03 63 00 00 00") << QByteArray::fromHex("6600");
    // The expected bytes are the unit's own build number 7, low byte first. They come from the
    // genuine answer that follows, not from the 9 in the refused item.
    QTest::newRow("build as 8-bit") << int(MOXMSG_CMD_BUILD)
        << hex("33 02 09 00 00") << QByteArray::fromHex("0700");
    QTest::newRow("name as 16-bit") << int(MOXMSG_CMD_PRODUCTNAME)
        << hex("34 03 34 12 00 00") << QByteArray("Mox-Tessor");
    QTest::newRow("name as 32-bit") << int(MOXMSG_CMD_PRODUCTNAME)
        << hex("34 04 01 02 03 04 00 00") << QByteArray("Mox-Tessor");
}

void TestMoxCtl::informationWrongType()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expected);

    unit().queueRawReply(hex("a1 02 01 00 00"));
    unit().queueRawReply(reply);
    uint8_t out[16];
    memset(out, 0xEE, sizeof out);
    uint8_t len = 0;
    // The limit is also the size of the destination: two bytes for the 16-bit numbers, and 12 for
    // the name, which leaves room for the ten characters expected.
    const uint8_t max = tag == MOXMSG_CMD_PRODUCTNAME ? 12 : 2;
    StdoutCapture capture;
    QCOMPARE(moxctl_get_version_common(&m_mox, out, max, &len, moxmsg_cmd_t(tag)), T_ERR_OK);
    // One line for the refused item, after which the read goes on to the next message and still
    // succeeds.
    QCOMPARE(ctlDiagnostics(capture.text()), ctlLines({753}));
    QCOMPARE(int(len), expected.size());
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), len), expected);
    // The longest expected result has 10 bytes in an array of 16, so this index is valid; it shows
    // that nothing was written after the result.
    QCOMPARE(int(out[len]), 0xEE);
}

void TestMoxCtl::informationTimeout()
{
    // A unit that answers the request with 100 messages lacking the item.
    unit().queueRawReply(hex("a1 02 01 00 00"));
    // The unit's genuine answer waits behind these, so the query must give up after its hundredth
    // message to fail as expected.
    for (int i = 0; i < 100; ++i)
        unit().queueRawReply(hex("35 05 01 41 00 00"));
    uint16_t version = 0xBEEF;
    StdoutCapture out;
    QCOMPARE(moxctl_get_version(&m_mox, &version), T_ERR_FAIL);
    QCOMPARE(ctlDiagnostics(out.text()), ctlLines({766}));
    // A failed query leaves the caller's variable alone, so the marker is still there.
    QCOMPARE(int(version), 0xBEEF);
}

// ------------------------------------------------------------------ meters

void TestMoxCtl::meter_data()
{
    QTest::addColumn<int>("perMessage");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("receives");

    // The number of receives is the count asked for divided by the records per message, rounded
    // up: 18 / 5 needs 4 and 18 / 4 needs 5. Surplus records do not add a receive, and a count of
    // 0 sends the request but reads nothing.
    QTest::newRow("6 per message") << 6 << 0 << 18 << 3;
    QTest::newRow("5 per message") << 5 << 0 << 18 << 4;
    QTest::newRow("1 per message") << 1 << 0 << 18 << 18;
    QTest::newRow("20 sent for 18") << 6 << 2 << 18 << 3;
    QTest::newRow("20 sent for 18, 4 per message") << 4 << 2 << 18 << 5;
    QTest::newRow("5 asked") << 6 << 0 << 5 << 1;
    QTest::newRow("none asked") << 6 << 0 << 0 << 0;
}

void TestMoxCtl::meter()
{
    QFETCH(int, perMessage);
    QFETCH(int, extra);
    QFETCH(int, count);
    QFETCH(int, receives);

    // Each channel gets a level of its own, so a record stored in the wrong place shows. The bus
    // levels 32768 and 65535 would turn negative if they were handled as signed 16-bit values.
    for (int n = 1; n <= 16; ++n)
        unit().setLevel(4, n, uint16_t(1000 + n));
    unit().setLevel(2, 1, 32768);
    unit().setLevel(2, 2, 65535);
    unit().setRecordsPerMessage(perMessage);
    unit().setExtraRecords(extra);

    // Room for more than asked: whatever lies past the count stays as it was.
    moxctl_meter_info_t records[24];
    memset(records, 0xEE, sizeof records);
    moxctl_meter_info_t untouched;
    memset(&untouched, 0xEE, sizeof untouched);
    // A value no row asks for, so even the row with a count of 0 proves that the number of records
    // is written.
    uint8_t got = 99;
    StdoutCapture out;
    QCOMPARE(moxctl_get_meter(&m_mox, records, uint8_t(count), &got), T_ERR_OK);
    QCOMPARE(out.text(), QByteArray());
    QCOMPARE(int(got), count);
    for (int i = 0; i < count; ++i) {
        // The unit sends the 16 inputs first and then the two buses: index 15 is input 16, index
        // 16 is bus 1 and index 17 is bus 2.
        const bool bus = i >= 16;
        QCOMPARE(records[i].ch_type, bus ? 2 : 4);
        QCOMPARE(int(records[i].ch_no), bus ? i - 15 : i + 1);
        QCOMPARE(int(records[i].meter), bus ? (i == 16 ? 32768 : 65535) : 1000 + i + 1);
    }
    // Both sides were filled with the same byte throughout, so comparing raw memory is valid here,
    // padding included.
    for (int i = count; i < 24; ++i)
        QVERIFY2(memcmp(&records[i], &untouched, sizeof untouched) == 0,
                 qPrintable(QString("record %1 written").arg(i)));

    QCOMPARE(unit().outMessages().front(), hex("71 01 00 00"));
    int ins = 0;
    bool afterSend = false;
    for (const unitsim::LogEntry &e : unit().log()) {
        // The flag is raised by the first OUT and stays up, so the ready poll ahead of it is left
        // out and the sum holds just the receives that fetched records.
        afterSend = afterSend || !e.in;
        ins += afterSend && e.in;
    }
    QCOMPARE(ins, receives);
}

void TestMoxCtl::meterRecordAcrossMessages()
{
    // The first record is split over two messages; a record without its
    // own group and number keeps what the caller's array held.
    unit().queueRawReply(hex("a1 02 01 00 00"));
    // This message stops after the channel number, with no level and no end item; the record is
    // completed by the level that opens the next message.
    unit().queueRawReply(hex("61 02 04 62 02 09"));
    unit().queueRawReply(hex("72 03 34 12 72 03 78 56 00 00"));
    moxctl_meter_info_t records[3];
    memset(records, 0, sizeof records);
    // Values that no message contains, so finding them afterwards shows that the fields were left
    // alone. A level item completes a record and moves on to the next, whether or not a channel
    // came before it.
    records[1].ch_type = 7;
    records[1].ch_no = 7;
    uint8_t got = 0;
    QCOMPARE(moxctl_get_meter(&m_mox, records, 2, &got), T_ERR_OK);
    QCOMPARE(int(got), 2);
    QCOMPARE(records[0].ch_type, 4);
    QCOMPARE(int(records[0].ch_no), 9);
    QCOMPARE(int(records[0].meter), 0x1234);
    QCOMPARE(records[1].ch_type, 7);
    QCOMPARE(int(records[1].ch_no), 7);
    QCOMPARE(int(records[1].meter), 0x5678);
}

void TestMoxCtl::meterTimeout()
{
    unit().queueRawReply(hex("a1 02 01 00 00"));
    unit().queueRawReply(hex("61 02 04 62 02 01 72 03 01 00 00 00"));
    // One of the two records asked for has arrived, and none of these messages brings the other,
    // so the call runs into its limit.
    for (int i = 0; i < 100; ++i)
        unit().queueRawReply(hex("a1 02 01 00 00"));
    moxctl_meter_info_t records[2] = {};
    uint8_t got = 77;
    StdoutCapture out;
    QCOMPARE(moxctl_get_meter(&m_mox, records, 2, &got), T_ERR_FAIL);
    QCOMPARE(ctlDiagnostics(out.text()), ctlLines({869}));
    // The number of records is written on success alone, so after a failure the caller cannot tell
    // from it how many were filled in.
    QCOMPARE(int(got), 77);
    QCOMPARE(int(records[0].meter), 1); // what was read before stays read
}

void TestMoxCtl::gainReduction()
{
    for (int n = 1; n <= 16; ++n)
        unit().setGainReduction(n, uint16_t(100 + n));
    // Makes the unit list its channels instead of answering for one, so the call has to find input
    // 14, level 114, among the others.
    unit().setGainReductionListAll(true);

    uint16_t level = 0;
    QCOMPARE(moxctl_get_grmeter(&m_mox, MOXMSG_DATA_CH_INPUT, 14, &level), T_ERR_OK);
    QCOMPARE(int(level), 114);
    // Number before group in the request.
    QCOMPARE(unit().outMessages().front(), hex("62 02 0e 61 02 04 b1 01 00 00"));

    unit().setGainReductionListAll(false);
    QCOMPARE(moxctl_get_grmeter(&m_mox, MOXMSG_DATA_CH_INPUT, 3, &level), T_ERR_OK);
    QCOMPARE(int(level), 103);
}

void TestMoxCtl::gainReductionTakesOnlyItsChannel()
{
    // A level before any channel, one for input 5, then input 7's number in
    // one message and its level in the next: only the last one is taken.
    unit().queueRawReply(hex("a1 02 01 00 00"));
    // Level 0x1111 comes before any channel and 0x55 belongs to input 5, so both are passed over.
    // The closing item changes the number to 7 while the group stays input, and that state must
    // last into the next message.
    unit().queueRawReply(hex("b2 03 11 11 61 02 04 62 02 05 b2 03 55 00 62 02 07"));
    unit().queueRawReply(hex("b2 03 77 00 00 00"));
    uint16_t level = 0;
    QCOMPARE(moxctl_get_grmeter(&m_mox, MOXMSG_DATA_CH_INPUT, 7, &level), T_ERR_OK);
    QCOMPARE(int(level), 0x77);

    // No answer in 100 messages: fails without a line of its own.
    unit().queueRawReply(hex("a1 02 01 00 00"));
    // Each message is complete and well formed but speaks of input 8, so a call that ignored the
    // number would wrongly succeed with level 1.
    for (int i = 0; i < 100; ++i)
        unit().queueRawReply(hex("61 02 04 62 02 08 b2 03 01 00 00 00"));
    level = 0xBEEF;
    StdoutCapture out;
    QCOMPARE(moxctl_get_grmeter(&m_mox, MOXMSG_DATA_CH_INPUT, 7, &level), T_ERR_FAIL);
    QCOMPARE(ctlDiagnostics(out.text()), QByteArrayList());
    QCOMPARE(int(level), 0xBEEF);
}

// ------------------------------------------------------------------ firmware

static QByteArray image(int size)
{
    QByteArray img(size, 0);
    // Since 7 is odd, the pattern repeats only after 256 bytes. The images used here are shorter,
    // so a piece that is lost, doubled or stored at the wrong offset changes the data.
    for (int i = 0; i < size; ++i)
        img[i] = char(i * 7 + 3);
    return img;
}

void TestMoxCtl::upload_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QList<int>>("sizes");

    // A piece holds at most 61 bytes, the 64 of a transfer less tag, type and length, so 130 bytes
    // go as 61 + 61 + 8. Tag 0x26 marks a piece that uses up the announced room or ends the image,
    // and 0x25 one with more to follow.
    QTest::newRow("room 200, 130 bytes") << 200 << 130
        << QList<int>{0x25, 0x25, 0x26} << QList<int>{61, 61, 8};
    QTest::newRow("room 61 each time") << 61 << 130
        << QList<int>{0x26, 0x26, 0x26} << QList<int>{61, 61, 8};
    // 61 bytes leave 39 of the room, so the second piece is cut to 39 and closes that round. The
    // remaining 30 fit into the next announcement and end the image.
    QTest::newRow("room 100") << 100 << 130
        << QList<int>{0x25, 0x26, 0x26} << QList<int>{61, 39, 30};
    QTest::newRow("62 bytes") << 200 << 62 << QList<int>{0x25, 0x26} << QList<int>{61, 1};
    QTest::newRow("61 bytes") << 200 << 61 << QList<int>{0x26} << QList<int>{61};
    QTest::newRow("empty image") << 200 << 0 << QList<int>{} << QList<int>{};
}

void TestMoxCtl::upload()
{
    QFETCH(int, room);
    QFETCH(int, size);
    QFETCH(QList<int>, tags);
    QFETCH(QList<int>, sizes);

    unitsim::UploadPolicy policy;
    policy.room = uint32_t(room);
    unit().setUploadPolicy(policy);
    const QByteArray img = image(size);
    // Starts at a value that no row ends with, so the empty image also proves that the progress is
    // written, as 0.
    uint32_t progress = 12345;
    StdoutCapture out;
    QCOMPARE(moxctl_fwupdate(&m_mox, reinterpret_cast<const uint8_t *>(img.constData()),
                             uint32_t(size), &progress), T_ERR_OK);
    const QByteArray text = out.text();
    QCOMPARE(int(progress), size);

    const unitsim::Upload up = unit().mixer().upload;
    QCOMPARE(up.size, qint64(size));
    QCOMPARE(up.data, img);
    QCOMPARE(QList<int>(up.pieceTags.begin(), up.pieceTags.end()), tags);
    QCOMPARE(QList<int>(up.pieceSizes.begin(), up.pieceSizes.end()), sizes);
    // An image with content prints its position before anything else; the empty one has no
    // position to report and goes straight to the closing line.
    QVERIFY(text.startsWith(size ? QByteArray("pos = 0/") + QByteArray::number(size) + "\n"
                                 : QByteArray("FWUP OK\n")));
    QVERIFY(text.endsWith("FWUP OK\n"));
    QVERIFY(!text.contains("ERROR"));
    QVERIFY(unit().mixer().rejected.empty());
}

void TestMoxCtl::uploadWaitsForOffsetAndRoom()
{
    unitsim::UploadPolicy policy;
    policy.script = {{200, 5}, {0, -1}, {200, 5}}; // wrong offset, no room, wrong offset
    unit().setUploadPolicy(policy);
    const QByteArray img = image(70);
    uint32_t progress = 0;
    StdoutCapture out;
    QCOMPARE(moxctl_fwupdate(&m_mox, reinterpret_cast<const uint8_t *>(img.constData()), 70,
                             &progress), T_ERR_OK);
    const QByteArray text = out.text();
    QCOMPARE(text.count("offset = 5, pos = 0\n"), 2);
    // The three unusable answers leave the position at 0, and the fourth, from the unit's normal
    // policy, is the first to be acted on. That makes four position lines but just two about the
    // offset, as lack of room prints none.
    QCOMPARE(text.count("pos = 0/70\n"), 4);
    QCOMPARE(unit().mixer().upload.data, img);
    // 70 bytes make pieces of 61 and 9, so the refused answers caused nothing to be sent twice.
    QCOMPARE(unit().mixer().upload.pieceSizes.size(), size_t(2));
}

void TestMoxCtl::uploadDebugText()
{
    unitsim::UploadPolicy policy;
    policy.statusDebugText = "flash erased";
    unit().setUploadPolicy(policy);
    const QByteArray img = image(10);
    StdoutCapture out;
    // The progress pointer is optional: a null one is accepted and the upload runs as usual.
    QCOMPARE(moxctl_fwupdate(&m_mox, reinterpret_cast<const uint8_t *>(img.constData()), 10,
                             nullptr), T_ERR_OK);
    QVERIFY(out.text().contains("\n\n--debug--\nflash erased\n---------\n"));
}

// A unit that keeps naming the wrong offset would hold the upload for 2000
// status queries; a stop request ends it at once, having sent nothing.
void TestMoxCtl::uploadStopsOnRequest()
{
    unitsim::UploadPolicy policy;
    // More answers than the upload's limit of queries, so the script cannot run out and let the
    // upload succeed before the stop request arrives.
    policy.script.assign(3000, unitsim::UploadAnswer{200, 9});
    unit().setUploadPolicy(policy);
    const QByteArray img = image(100);
    uint32_t progress = 4242;
    unitsim::Unit *u = &unit();
    Watcher stopper([u] {
                        const unitsim::Upload up = u->mixer().upload;
                        // The size ties the condition to this upload, as the model may still hold
                        // the figures of an earlier one with another size.
                        return up.size == 100 && up.statusQueries >= 20;
                    },
                    [] { moxctl_request_stop(true); });
    StdoutCapture out;
    QCOMPARE(moxctl_fwupdate(&m_mox, reinterpret_cast<const uint8_t *>(img.constData()), 100,
                             &progress), T_ERR_FAIL);
    const QByteArray text = out.text();
    // The stop may arrive after the twentieth query but before its answer is printed, so one line
    // fewer than the queries is accepted.
    QVERIFY(text.count("offset = 9, pos = 0\n") >= 19);
    // Leaves room for the queries made until the watcher wakes up, while staying far below the
    // 2000 at which the upload would end by itself.
    QVERIFY(unit().mixer().upload.statusQueries < 200);
    QVERIFY(unit().mixer().upload.pieceTags.empty());
    QCOMPARE(int(progress), 4242);
    QVERIFY(!text.contains("FWUP OK"));
}

void TestMoxCtl::checksumAndPowerSave()
{
    unitsim::UploadPolicy policy;
    unit().setUploadPolicy(policy);
    const QByteArray img = image(20);
    {
        // Keeps the upload's progress lines out of the test output; the closing brace restores
        // standard output.
        StdoutCapture quiet;
        QCOMPARE(moxctl_fwupdate(&m_mox, reinterpret_cast<const uint8_t *>(img.constData()), 20,
                                 nullptr), T_ERR_OK);
    }
    uint32_t expected = 0;
    // Where char is signed, bytes from 128 on are negative and would lower the sum: the last one,
    // 19 * 7 + 3 = 136, would count as -120.
    for (char c : img)
        expected += uint8_t(c);

    // The upload has filled the log, and front() below must find the checksum request instead.
    unit().clearLog();
    uint32_t sum = 0;
    QCOMPARE(moxctl_get_fw_checksum(&m_mox, 0x01020304, &sum), T_ERR_OK);
    QCOMPARE(sum, expected);
    QCOMPARE(unit().outMessages().front(), hex("27 04 04 03 02 01 00 00"));

    unitsim::UnitOptions opts;
    opts.autoPowerSave = 3;
    unit().setOptions(opts);
    uint8_t aps = 0;
    QCOMPARE(moxctl_get_autopowersave(&m_mox, &aps), T_ERR_OK);
    QCOMPARE(int(aps), 3);
    QCOMPARE(unit().outMessages().back(), hex("14 01 00 00"));
}

void TestMoxCtl::debugTextRead()
{
    uint8_t buf[8];
    memset(buf, 0xEE, sizeof buf);
    uint8_t len = 99;
    // Nothing pending: succeeds and leaves the length alone.
    QCOMPARE(moxctl_debugprint(&m_mox, buf, 8, &len), T_ERR_OK);
    QCOMPARE(int(len), 99);

    unit().pushDebugText("abcdefghij");
    QCOMPARE(moxctl_debugprint(&m_mox, buf, 6, &len), T_ERR_OK);
    // Ten characters are waiting and six are allowed, so the text is cut and the length reports
    // what was stored, not what was sent.
    QCOMPARE(int(len), 6);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 6), QByteArray("abcdef"));
    QCOMPARE(int(buf[6]), 0xEE);

    // The last text of a message wins; a 0x12 that is not text is no text.
    unit().queueRawReply(hex("12 05 02 41 42 12 02 07 12 05 01 43 00 00 12 05 01 44"));
    // Reading stops at the end item, so the D behind it is not seen; that is why the answer is C,
    // the last text before the end.
    QCOMPARE(moxctl_debugprint(&m_mox, buf, 6, &len), T_ERR_OK);
    QCOMPARE(int(len), 1);
    QCOMPARE(int(buf[0]), int('C'));

    // No request goes out for it.
    QVERIFY(unit().outMessages().empty());
}

void TestMoxCtl::stopRequestEndsReadyPoll()
{
    // Enough busy answers to last for the whole poll, so that without a stop request it would end
    // at its limit of 100.
    unit().busyPolls(100);
    unitsim::Unit *u = &unit();
    // The transfer count runs on from earlier cases, so the watcher waits for five more than at
    // this point.
    const int base = u->transfers();
    {
        // The inner block joins the watcher before the request is withdrawn below; otherwise a
        // late stop could be raised after it and break the command that follows.
        Watcher stopper([u, base] { return u->transfers() >= base + 5; },
                        [] { moxctl_request_stop(true); });
        QCOMPARE(moxctl_wait_ready(&m_mox), T_ERR_FAIL);
    }
    // Fewer polls than the limit show that the request ended the wait. The poll itself returns the
    // same failure either way.
    QVERIFY(readyPollsBeforeSend() < 100);
    QVERIFY(unit().outMessages().empty());

    // Once the request is withdrawn everything works as before.
    moxctl_request_stop(false);
    unit().busyPolls(0);
    QCOMPARE(moxctl_set_mute(&m_mox, MOXMSG_DATA_CH_INPUT, 3, 1), T_ERR_OK);
    QCOMPARE(unit().mixer().input(3).mute, 1);
}

// ------------------------------------------------------------------ no unit

void TestMoxCtl::unplugged_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("readyLine");
    QTest::addColumn<bool>("noHandle");

    // Each operation reports a failed ready poll under a number of its own, so the third
    // diagnostic tells which one was running: for the fader the list is 109, 134, 1322.
    QTest::newRow("fader") << 0 << 1322 << false;
    QTest::newRow("eq") << 1 << 1151 << false;
    QTest::newRow("comp") << 2 << 1263 << false;
    QTest::newRow("routing") << 3 << 1057 << false;
    QTest::newRow("switch") << 4 << 1383 << false;
    QTest::newRow("version") << 5 << 719 << false;
    QTest::newRow("meter") << 6 << 826 << false;
    QTest::newRow("gain reduction") << 7 << 932 << false;
    QTest::newRow("upload") << 8 << 193 << false;
    // A handle without a device must give the same diagnostics as one whose unit has gone, so the
    // callers need not tell the two apart.
    QTest::newRow("fader, no handle") << 0 << 1322 << true;
    QTest::newRow("meter, no handle") << 6 << 826 << true;
}

void TestMoxCtl::unplugged()
{
    QFETCH(int, op);
    QFETCH(int, readyLine);
    QFETCH(bool, noHandle);

    // Works on a copy, so clearing its device leaves the shared handle usable for the rows after
    // this one.
    moxctl_t mox = m_mox;
    if (noHandle) {
        mox.dev = nullptr;
    } else {
        unit().unplug();
        // Waits until the table has let go of the interface, so that the operation starts with the
        // unit known to be absent. unpluggedMidway covers a removal during the call.
        QTRY_VERIFY(slotFreed());
    }

    uint16_t u16 = 0;
    moxctl_meter_info_t records[18];
    uint8_t count = 0;
    const uint8_t data[4] = {1, 2, 3, 4};
    StdoutCapture out;
    // Starts as success, so a row whose op has no case fails the check below.
    t_err_t r = T_ERR_OK;
    switch (op) {
    case 0: r = moxctl_set_fader(&mox, MOXMSG_DATA_CH_INPUT, 1, 0); break;
    case 1: r = moxctl_set_eq(&mox, MOXMSG_DATA_CH_INPUT, 1, 1, MOXMSG_DATA_EQ_BAND_LOW, 1, 2, 3); break;
    case 2: r = moxctl_set_comp(&mox, MOXMSG_DATA_CH_INPUT, 1, 1, 1, 2, 3, 4, 5, MOXMSG_DATA_CH_TYPE_UNLINKED); break;
    case 3: r = moxctl_set_assign_ch(&mox, MOXMSG_DATA_CH_INPUT, 1, MOXMSG_DATA_CH_LINEOUT, 1); break;
    case 4: r = moxctl_set_u8(&mox, MOXMSG_CMD_TRUEBYPASS, 1); break;
    case 5: r = moxctl_get_version(&mox, &u16); break;
    case 6: r = moxctl_get_meter(&mox, records, 18, &count); break;
    case 7: r = moxctl_get_grmeter(&mox, MOXMSG_DATA_CH_INPUT, 1, &u16); break;
    case 8: r = moxctl_fwupdate(&mox, data, 4, nullptr); break;
    }
    QCOMPARE(r, T_ERR_FAIL);
    // The first receive, in the ready poll, fails and each level names it.
    QCOMPARE(ctlDiagnostics(out.text()), ctlLines({109, 134, readyLine}));
}

// The unit goes away during an operation: the failing step names itself.
void TestMoxCtl::unpluggedMidway_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("transfer"); // the one that meets the unplugged unit
    QTest::addColumn<QList<int>>("lines");

    // The second transfer is the send itself, after the ready poll. It is tried ten times like any
    // other, then the send reports giving up and the command names its step.
    QList<int> sendLines;
    for (int i = 0; i < 10; ++i)
        sendLines << 78;
    sendLines << 85 << 1326;
    QTest::newRow("fader send") << 0 << 2 << sendLines;
    // Ready poll, request, then the answer: the third transfer is the first receive after the
    // request. The poll has passed, so its 134 is missing and the query's own number follows the
    // 109.
    QTest::newRow("version receive") << 1 << 3 << QList<int>{109, 730};
    QTest::newRow("meter receive") << 2 << 3 << QList<int>{109, 842};
    QTest::newRow("gain-reduction receive") << 3 << 3 << QList<int>{109, 942};
    QTest::newRow("power save receive") << 4 << 3 << QList<int>{109, 658};
    QTest::newRow("checksum receive") << 5 << 3 << QList<int>{109, 427};
    QTest::newRow("upload status receive") << 6 << 5 << QList<int>{109, 234};
    // Reading debug text neither polls for ready nor sends a request, so its very first transfer
    // is the receive that fails.
    QTest::newRow("debug text receive") << 7 << 1 << QList<int>{109, 459};
}

void TestMoxCtl::unpluggedMidway()
{
    QFETCH(int, op);
    QFETCH(int, transfer);
    QFETCH(QList<int>, lines);

    // Armed after init has drained the unit, so the count starts with the operation's own first
    // transfer.
    unit().unplugAfter(transfer);
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    uint32_t u32 = 0;
    uint8_t buf[64];
    moxctl_meter_info_t records[18];
    const uint8_t data[4] = {1, 2, 3, 4};
    StdoutCapture out;
    t_err_t r = T_ERR_OK;
    switch (op) {
    case 0: r = moxctl_set_fader(&m_mox, MOXMSG_DATA_CH_INPUT, 1, 0); break;
    case 1: r = moxctl_get_version(&m_mox, &u16); break;
    case 2: r = moxctl_get_meter(&m_mox, records, 18, &u8); break;
    case 3: r = moxctl_get_grmeter(&m_mox, MOXMSG_DATA_CH_INPUT, 1, &u16); break;
    case 4: r = moxctl_get_autopowersave(&m_mox, &u8); break;
    case 5: r = moxctl_get_fw_checksum(&m_mox, 0, &u32); break;
    case 6: r = moxctl_fwupdate(&m_mox, data, 4, &u32); break;
    case 7: r = moxctl_debugprint(&m_mox, buf, 64, &u8); break;
    }
    QCOMPARE(r, T_ERR_FAIL);
    QCOMPARE(ctlDiagnostics(out.text()), ctlLines(lines));
    // Confirms that the removal really took place. The next init then finds the unit unplugged,
    // connects it again and takes a new handle.
    QVERIFY(!unit().isPlugged());
}

// Supplies a main function with a core application, so the tests need no display while QTRY_VERIFY
// can still process events.
QTEST_GUILESS_MAIN(TestMoxCtl)
#include "test_moxctl.moc"
