// The channel controller: strip selection, strip buttons, the per-channel
// EQ and compressor records with their sending and mirroring, and the
// track-key conversions; against the real store and the simulated unit.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "channelcontrol.h"
#include "testtiming.h"
#include "unitfixture.h"

// The unit must exist before the store's proxy starts looking for it.
static unitsim::Testbed testbed(1);
// Globals in one source file are built from top to bottom and destroyed in reverse, so the testbed
// above is complete before this store is constructed and outlives it. Moving this line above the
// testbed would break that order. Both are built before main() creates the application object.
DataManager dm;

namespace {

// Single-channel strips and linked pairs have separate picture sets, and each set has a selected
// and a plain version. The selection tests use this to check that a plate losing the selection
// gets the plain picture of its own kind, not just any plain picture.
const QString kMonoSelected = QStringLiteral(":/Resource/track/Tessor_1-16_s.png");
const QString kMonoPlain = QStringLiteral(":/Resource/track/Tessor_track.png");
const QString kLinkSelected = QStringLiteral(":/Resource/track/Tessor_LINK_s.png");
const QString kLinkPlain = QStringLiteral(":/Resource/track/Tessor_LINK.png");

// Number and band count from 1, as they do in the message, so band 1 matches eq[0] in the unit's
// state. A field whose item was absent from the message stays at -1.
struct EqMessage {
    int number;
    int band;
    int gain;
};

// The EQ band messages the unit received, in order. Items are tag, type,
// payload; a message ends at the end item.
QList<EqMessage> eqMessages()
{
    // Worked example: the bytes 62 02 03, 51 02 01, 52 02 FF, 00 00 (hex) give channel 3, band 1,
    // gain 255. Each of the first three items has type 2 and so one payload byte, which moves pos
    // through 0, 3, 6 and 9, where type 0 ends the message.
    QList<EqMessage> out;
    for (const QByteArray &m : ctrltest::unit().outMessages()) {
        int number = -1, band = -1, gain = -1;
        int pos = 0;
        // Both header bytes, tag and type, must lie inside the message before either is read.
        while (pos + 2 <= m.size()) {
            const int tag = uint8_t(m[pos]);
            const int type = uint8_t(m[pos + 1]);
            if (type == 0)
                break;
            int len = 0;
            switch (type) {
            case 1: len = 0; break;
            case 2: len = 1; break;
            case 3: len = 2; break;
            case 4: len = 4; break;
            // Type 5 carries its own length: the first payload byte is the count, and the extra 1
            // skips that byte too. If the message stops right after the header, the length is 0
            // and the loop ends on its next check.
            case 5: len = pos + 2 < m.size() ? 1 + uint8_t(m[pos + 2]) : 0; break;
            // An unknown type gives no way to find the next item, so the length is set large
            // enough to carry pos past the end and stop the loop.
            default: len = m.size(); break;
            }
            // Items with longer payloads are stepped over even if their tag matches, since
            // channel, band and gain are taken from one-byte items.
            if (len == 1) {
                const int v = uint8_t(m[pos + 2]);
                if (tag == 0x62) number = v;
                if (tag == 0x51) band = v;
                if (tag == 0x52) gain = v;
            }
            pos += 2 + len;
        }
        // A message without a band item still has -1 here and is dropped. Tests can therefore call
        // barrier(), which sends a fader value, and still expect an empty list.
        if (band > 0)
            out.append({number, band, gain});
    }
    return out;
}

// Callers take one reading before the action and compare the difference afterwards, so they do not
// depend on what earlier traffic added to the count.
int commandsOf(int channel)
{
    return ctrltest::input(channel).commands;
}

QList<int> allCommands()
{
    // One copy of the mixer state is taken for the whole loop, so the 16 counts belong to the same
    // moment. The entry for channel n is at index n - 1.
    const unitsim::MixerState m = ctrltest::unit().mixer();
    QList<int> out;
    for (int i = 1; i <= 16; ++i)
        out << m.input(i).commands;
    return out;
}

// Comparing raw bytes covers every field, including the flags, and takes in a field added later
// without a change here. Padding bytes would count as well, which is one reason the records are
// built from a zeroed object.
bool sameEq(const EqParameter &a, const EqParameter &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameComp(const CompParameter &a, const CompParameter &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Ten consecutive values make each field recognisable, so a write to the wrong field shows up.
// eqRecord(4, 13) gives channel 4, low gain 13, low frequency 14 and so on up to high frequency
// 22. The on, low-cut and linked flags stay false from the empty braces.
EqParameter eqRecord(int channel, uint8_t base)
{
    EqParameter p{};
    p.channel = uint8_t(channel);
    p.lowGain = base;
    p.lowFreq = uint8_t(base + 1);
    p.lowMidGain = uint8_t(base + 2);
    p.lowMidFreq = uint8_t(base + 3);
    p.lowMidQ = uint8_t(base + 4);
    p.highMidGain = uint8_t(base + 5);
    p.highMidFreq = uint8_t(base + 6);
    p.highMidQ = uint8_t(base + 7);
    p.highGain = uint8_t(base + 8);
    p.highFreq = uint8_t(base + 9);
    return p;
}

// Works like eqRecord with five values: compRecord(5, 40) has threshold 40, ratio 41, gain 42,
// attack 43 and release 44, and its flags are off.
CompParameter compRecord(int channel, uint8_t base)
{
    CompParameter c{};
    c.channel = uint8_t(channel);
    c.threshold = base;
    c.ratio = uint8_t(base + 1);
    c.gain = uint8_t(base + 2);
    c.attack = uint8_t(base + 3);
    c.release = uint8_t(base + 4);
    return c;
}

// Everything sent before this call has reached the unit once it returns:
// requests travel to the device thread in order, so a fresh stereo-bus fader
// value arriving means the earlier ones have arrived too.
void barrier()
{
    // The value has to differ from the previous call's, or the wait below would succeed at once on
    // the old fader level and prove nothing. The static flag alternates across all tests: the
    // first call sends -1, the second 0, the third -1 again.
    static bool low = false;
    low = !low;
    dm.notifyTrackFader("Master", low ? 160 : 157, low ? "-1" : "0");
    const int level = low ? -1 : 0;
    QTRY_COMPARE(ctrltest::unit().mixer().bus[0].fader, level);
}

// One strip of the mixer page: plate and select button.
struct Strip {
    QLabel plate;
    QPushButton select;
    // A push button that is not checkable ignores setChecked(), and the tests' checks of which
    // strip is selected would then mean nothing.
    Strip() { select.setCheckable(true); }
};

} // namespace

// The tests share the static records and selection in ChannelControl, the one store and the one
// simulated unit. init() runs before each test function and each data row to put these back to a
// known state, so a test that changes further shared state needs a matching reset there.
class TestChannelControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void keyConversions_data();
    void keyConversions();

    void selectMonoAfterMono();
    void selectPairAfterMonoThenMonoAfterPair();
    void selectWithNothingSelected();
    void uncheckOwnStrip_data();
    void uncheckOwnStrip();
    void initSelectedChannelClearsPair();

    void phaseSoloMute();

    void eqSwitchSendsFourBands();
    void eqSwitchOnLinkedPairWithLowCut();
    void compSwitchOnLinkedPair();
    void lowCutOnLinkedPair();
    void lowCutWhileEqOffFollowsButton();

    void eqSetterSendsWhileOn_data();
    void eqSetterSendsWhileOn();
    void eqSetterMirrorsLinkedPair();
    void compSetterOffMeansNotSent();
    void compSetterMirrorsLinkedPair();
    void settersIgnoreChannelsWithoutRecord_data();
    void settersIgnoreChannelsWithoutRecord();
    void buttonsIgnoreKeysWithoutRecord_data();
    void buttonsIgnoreKeysWithoutRecord();

    void stereoLink();
    void loadersAndQueries();

private:
    // Short names of the controller's signals in the order they were emitted. The tests read the
    // list straight after a call without waiting, so they also require that the signals are
    // emitted during the call itself.
    QStringList signalLog;
    // Kept as a member because QTemporaryDir deletes its folder when destroyed, and the folder has
    // to last through all the tests.
    QTemporaryDir settingsDir;
    ChannelControl *newController();
};

// The caller owns the returned controller, which has no parent; the tests hold it in a
// QScopedPointer. Tests that do not look at signals build a plain ChannelControl on the stack
// instead.
ChannelControl *TestChannelControl::newController()
{
    auto *cc = new ChannelControl(nullptr);
    connect(cc, &ChannelControl::signal_setLowCutFilterEnable, this, [this] { signalLog << "enable"; });
    connect(cc, &ChannelControl::signal_setLowCutFilterDisable, this, [this] { signalLog << "disable"; });
    connect(cc, &ChannelControl::signal_doCompressorRepaint, this, [this] { signalLog << "comp"; });
    connect(cc, &ChannelControl::signal_doEqualizerRepaint, this, [this] { signalLog << "eq"; });
    return cc;
}

void TestChannelControl::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    // Resources linked in from a static library are not registered by themselves, so this call
    // makes the strip pictures available under their ":/" paths.
    Q_INIT_RESOURCE(resources);
#endif
    QVERIFY(ctrltest::prepareStoreAndUnit(settingsDir));
    // The store finds the unit in the background, so the test waits up to ten seconds for it. If
    // this fails, Qt Test runs none of the test functions, which is better than each of them
    // timing out.
    QTRY_VERIFY_WITH_TIMEOUT(dm.queryExistDevice(), 10000);
}

void TestChannelControl::init()
{
    signalLog.clear();
    ChannelControl::selectedCh = "none";
    // Links are cleared before the records are loaded because the link state ties two records
    // together. With all eight pairs unlinked, each of the 16 records below stands on its own.
    for (int k = 0; k < 8; ++k)
        ChannelControl::setLinkedCh(kLinkChParam(k), false);
    for (int i = 0; i < 16; ++i) {
        // Each channel gets its own base, so neighbouring records differ in every value. Index 2
        // holds channel 3 with low gain 12 and threshold 22; index 3 holds channel 4 with 13 and
        // 23. Equal values in two records after a test step therefore come from mirroring.
        ChannelControl::setEqParam(uint8_t(i), eqRecord(i + 1, uint8_t(10 + i)));
        ChannelControl::setCompParam(uint8_t(i), compRecord(i + 1, uint8_t(20 + i)));
    }
    // Every value counts as new again, so each send reaches the unit.
    dm.initializeParameterForMoxDevice();
    // The log is cleared after the barrier, not before it. Otherwise messages still on their way
    // from the reset could arrive later and be counted as the test's own.
    barrier();
    ctrltest::unit().clearLog();
}

// ---- key conversions ----------------------------------------------------------

void TestChannelControl::keyConversions_data()
{
    // The index counts from 0 and the channel from 1, with 255 in both for a key that names no
    // channel strip. A pair key resolves to its odd channel: Track9_10 gives index 8 and channel
    // 9.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("even");

    QTest::newRow("Track1") << "Track1" << 0 << 1 << "NotStereo" << "NotStereo";
    QTest::newRow("Track3") << "Track3" << 2 << 3 << "NotStereo" << "NotStereo";
    QTest::newRow("Track16") << "Track16" << 15 << 16 << "NotStereo" << "NotStereo";
    QTest::newRow("Track1_2") << "Track1_2" << 0 << 1 << "Track1" << "Track2";
    QTest::newRow("Track9_10") << "Track9_10" << 8 << 9 << "Track9" << "Track10";
    QTest::newRow("Track15_16") << "Track15_16" << 14 << 15 << "Track15" << "Track16";
    QTest::newRow("none") << "none" << 255 << 255 << "NotStereo" << "NotStereo";
    QTest::newRow("Master") << "Master" << 255 << 255 << "NotStereo" << "NotStereo";
    // The keys ending in _L or _R belong to the phase buttons of a linked strip. They are not
    // strip keys, so every conversion refuses them.
    QTest::newRow("phase key") << "Track1_2_L" << 255 << 255 << "NotStereo" << "NotStereo";
    QTest::newRow("lower case") << "track1" << 255 << 255 << "NotStereo" << "NotStereo";
    QTest::newRow("Track17") << "Track17" << 255 << 255 << "NotStereo" << "NotStereo";
    // Pairs start on an odd channel, so two neighbouring channels are not enough to make a valid
    // pair key.
    QTest::newRow("Track2_3") << "Track2_3" << 255 << 255 << "NotStereo" << "NotStereo";
    QTest::newRow("empty") << "" << 255 << 255 << "NotStereo" << "NotStereo";
}

void TestChannelControl::keyConversions()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(int, channel);
    QFETCH(QString, odd);
    QFETCH(QString, even);

    ChannelControl cc(nullptr);
    // No row expects 7, so a conversion that returns without writing its output fails the
    // comparison below.
    unsigned char got = 7;
    cc.exchangeChannel(key, got);
    QCOMPARE(int(got), index);
    QCOMPARE(int(cc.exChangeToChParam(key)), channel);
    QCOMPARE(cc.exChangeToMonoOdd(key), odd);
    QCOMPARE(cc.exChangeToMonoEven(key), even);
}

// ---- selection -------------------------------------------------------------

void TestChannelControl::selectMonoAfterMono()
{
    QScopedPointer<ChannelControl> cc(newController());
    Strip s1, s3;

    // The controller is told about a click through these members, which must be set before the
    // call: the key and plate of the clicked strip, then the plate and button of the strip
    // selected before. The previous pointers are null here because nothing is selected yet.
    cc->monoTrack = "Track1";
    cc->stripPlate = &s1.plate;
    cc->prevStripPlate = nullptr;
    cc->prevSelectButton = nullptr;
    // A real button has already changed its state by the time its click is handled. Nothing
    // connects this button to the controller, so the test sets that state by hand.
    s1.select.setChecked(true);
    cc->clicked_channel(true);
    QCOMPARE(ChannelControl::selectedCh, QString("Track1"));

    signalLog.clear();
    cc->monoTrack = "Track3";
    cc->stripPlate = &s3.plate;
    cc->prevStripPlate = &s1.plate;
    cc->prevSelectButton = &s1.select;
    s3.select.setChecked(true);
    cc->clicked_channel(true);

    // The exact list also fixes the order: the low-cut display of the old strip is switched off
    // before that of the new strip is switched on. An extra signal would fail the test as well.
    QCOMPARE(signalLog, QStringList({"disable", "enable", "comp"}));
    QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
    QVERIFY(!cc->stereoSelected);
    QVERIFY(!s1.select.isChecked());
    QVERIFY(s3.select.isChecked());
    CHECK_PICTURE(&s1.plate, kMonoPlain);
    CHECK_PICTURE(&s3.plate, kMonoSelected);
    QVERIFY(dm.getTrackSelect("Track3"));
}

void TestChannelControl::selectPairAfterMonoThenMonoAfterPair()
{
    QScopedPointer<ChannelControl> cc(newController());
    Strip s3, st12, s5;

    cc->monoTrack = "Track3";
    cc->stripPlate = &s3.plate;
    cc->prevStripPlate = nullptr;
    cc->prevSelectButton = nullptr;
    s3.select.setChecked(true);
    cc->clicked_channel(true);

    signalLog.clear();
    cc->stereoTrack = "Track1_2";
    cc->stripPlate = &st12.plate;
    cc->prevStripPlate = &s3.plate;
    cc->prevSelectButton = &s3.select;
    st12.select.setChecked(true);
    cc->clicked_channel_st(true);

    // Selecting a pair gives no "comp" entry, unlike selecting a single channel, where it follows
    // "enable".
    QCOMPARE(signalLog, QStringList({"disable", "enable"}));
    QCOMPARE(ChannelControl::selectedCh, QString("Track1_2"));
    QVERIFY(cc->stereoSelected);
    QVERIFY(!s3.select.isChecked());
    CHECK_PICTURE(&s3.plate, kMonoPlain);
    CHECK_PICTURE(&st12.plate, kLinkSelected);
    QVERIFY(dm.getTrackSelect("Track1_2"));

    // The previous plate gets the plain picture of its own kind.
    signalLog.clear();
    cc->monoTrack = "Track5";
    cc->stripPlate = &s5.plate;
    cc->prevStripPlate = &st12.plate;
    cc->prevSelectButton = &st12.select;
    s5.select.setChecked(true);
    cc->clicked_channel(true);

    QCOMPARE(signalLog, QStringList({"disable", "enable", "comp"}));
    QCOMPARE(ChannelControl::selectedCh, QString("Track5"));
    QVERIFY(!cc->stereoSelected);
    QVERIFY(!st12.select.isChecked());
    CHECK_PICTURE(&st12.plate, kLinkPlain);
    CHECK_PICTURE(&s5.plate, kMonoSelected);
}

void TestChannelControl::selectWithNothingSelected()
{
    // init() left the selection at "none", yet a previous button is still handed over. The
    // bystander starts checked and carries a picture of its own, so any attempt to treat it as the
    // previous strip would show.
    QScopedPointer<ChannelControl> cc(newController());
    Strip s7, bystander;
    bystander.select.setChecked(true);
    QPixmap marker(4, 4);
    marker.fill(Qt::green);
    bystander.plate.setPixmap(marker);

    cc->monoTrack = "Track7";
    cc->stripPlate = &s7.plate;
    cc->prevStripPlate = nullptr;
    cc->prevSelectButton = &bystander.select;
    cc->clicked_channel(true);

    QCOMPARE(signalLog, QStringList({"disable", "enable", "comp"}));
    QCOMPARE(ChannelControl::selectedCh, QString("Track7"));
    QVERIFY(bystander.select.isChecked());
    QCOMPARE(bystander.plate.pixmap(Qt::ReturnByValue).toImage(), marker.toImage());
    CHECK_PICTURE(&s7.plate, kMonoSelected);
}

void TestChannelControl::uncheckOwnStrip_data()
{
    QTest::addColumn<bool>("pair");
    QTest::newRow("single-channel strip") << false;
    QTest::newRow("linked strip") << true;
}

void TestChannelControl::uncheckOwnStrip()
{
    QFETCH(bool, pair);
    QScopedPointer<ChannelControl> cc(newController());
    Strip s;
    // Both keys are filled in for either row. Which one becomes the selection depends on the
    // method called, clicked_channel or clicked_channel_st.
    const QString key = pair ? "Track9_10" : "Track9";
    cc->monoTrack = "Track9";
    cc->stereoTrack = "Track9_10";
    cc->stripPlate = &s.plate;
    cc->prevStripPlate = nullptr;
    cc->prevSelectButton = nullptr;
    s.select.setChecked(true);
    if (pair)
        cc->clicked_channel_st(true);
    else
        cc->clicked_channel(true);
    QCOMPARE(ChannelControl::selectedCh, key);
    QVERIFY(dm.getTrackSelect(key));

    // The user unchecks the selected strip's own button: it is its own
    // previous strip.
    signalLog.clear();
    s.select.setChecked(false);
    cc->prevStripPlate = &s.plate;
    cc->prevSelectButton = &s.select;
    if (pair)
        cc->clicked_channel_st(false);
    else
        cc->clicked_channel(false);

    // With no strip taking over the selection, there is nothing to enable or repaint, so "disable"
    // stands alone.
    QCOMPARE(signalLog, QStringList({"disable"}));
    QCOMPARE(ChannelControl::selectedCh, QString("none"));
    QVERIFY(!s.select.isChecked());
    CHECK_PICTURE(&s.plate, pair ? kLinkPlain : kMonoPlain);
    QVERIFY(!dm.getTrackSelect(key));
    QVERIFY(!cc->queryIsSelectedChEqOn());
}

void TestChannelControl::initSelectedChannelClearsPair()
{
    QScopedPointer<ChannelControl> cc(newController());
    Strip st;
    cc->stereoTrack = "Track3_4";
    cc->stripPlate = &st.plate;
    cc->prevStripPlate = nullptr;
    cc->prevSelectButton = nullptr;
    st.select.setChecked(true);
    cc->clicked_channel_st(true);

    signalLog.clear();
    // initSelectedChannel() takes no key and works on the strip given as the previous one. Unlike
    // in uncheckOwnStrip, the button is still checked here, so the controller has to uncheck it
    // itself.
    cc->prevStripPlate = &st.plate;
    cc->prevSelectButton = &st.select;
    cc->initSelectedChannel();
    QCOMPARE(signalLog, QStringList({"disable"}));
    QCOMPARE(ChannelControl::selectedCh, QString("none"));
    QVERIFY(!st.select.isChecked());
    CHECK_PICTURE(&st.plate, kLinkPlain);
}

// ---- phase, solo, mute -------------------------------------------------------

void TestChannelControl::phaseSoloMute()
{
    ChannelControl cc(nullptr);

    // Phase: both buttons' keys are stored; the unit hears the channel's.
    cc.monoTrack = "Track2";
    cc.stereoTrack = "Track1_2_R";
    cc.clicked_phase(true);
    QVERIFY(dm.getTrackPhase("Track2"));
    QVERIFY(dm.getTrackPhase("Track1_2_R"));
    QTRY_COMPARE(ctrltest::input(2).phase, 1);

    // Solo on a linked strip uses the pair key: both inputs.
    cc.monoTrack = "Track5";
    cc.stereoTrack = "Track5_6";
    // The track kind decides which of the two keys solo and mute act on. Both keys are set in each
    // step so that picking the wrong one is noticed.
    cc.trackType = kTrackStereo;
    cc.clicked_solo(true);
    QVERIFY(dm.getTrackSolo("Track5_6"));
    QVERIFY(!dm.getTrackSolo("Track5"));
    QTRY_COMPARE(ctrltest::input(5).solo, 1);
    QTRY_COMPARE(ctrltest::input(6).solo, 1);

    // Solo with the master kind uses the single-channel key.
    cc.monoTrack = "Track8";
    cc.stereoTrack = "Master";
    cc.trackType = kTrackMaster;
    cc.clicked_solo(true);
    QVERIFY(dm.getTrackSolo("Track8"));
    QTRY_COMPARE(ctrltest::input(8).solo, 1);

    // Mute on the master strip mutes the stereo bus, not inputs 1 and 2.
    cc.clicked_mute(true);
    // This step relies on the kind and keys left by the solo step above: the master kind, with
    // Track8 as the single-channel key. Solo took Track8 there, while mute takes Master, so the
    // two buttons treat the master kind differently.
    QVERIFY(dm.getTrackMute("Master"));
    QTRY_COMPARE(ctrltest::unit().mixer().bus[0].mute, 1);
    QTRY_COMPARE(ctrltest::unit().mixer().bus[1].mute, 1);
    // An absence can be checked only after everything sent so far has arrived. Comparing with
    // kUnset instead of 0 also rules out a command that sets the mute of input 1 to off.
    barrier();
    QCOMPARE(ctrltest::input(1).mute, unitsim::kUnset);

    // Mute on a single-channel strip.
    cc.monoTrack = "Track11";
    cc.stereoTrack = "Track11_12";
    cc.trackType = kTrackOdd;
    cc.clicked_mute(true);
    QVERIFY(dm.getTrackMute("Track11"));
    QVERIFY(!dm.getTrackMute("Track11_12"));
    QTRY_COMPARE(ctrltest::input(11).mute, 1);
}

// ---- EQ, compressor and low-cut switches -------------------------------------------

void TestChannelControl::eqSwitchSendsFourBands()
{
    QScopedPointer<ChannelControl> cc(newController());
    // The flag is written straight into the record, with no button click and no message. Switching
    // the EQ on must then turn the loaded low gain of 12 into 255, the value that stands for low
    // cut.
    ChannelControl::sEqParam[2].lowCut = true;
    ChannelControl::selectedCh = "Track3";
    cc->monoTrack = "Track3";
    cc->stereoTrack = "Track3_4_L";
    cc->trackType = kTrackOdd;
    cc->clicked_eq(true);

    const EqParameter &r = ChannelControl::sEqParam[2];
    QVERIFY(r.eqOn);
    QCOMPARE(int(r.lowGain), 255);
    QVERIFY(dm.getTrackEq("Track3"));
    QCOMPARE(signalLog, QStringList({"eq"}));

    // Band 4 is the last of the four to be sent, so once it is on, the other three have arrived
    // and the copy of the channel taken next is complete.
    QTRY_COMPARE(ctrltest::input(3).eq[3].on, 1);
    const unitsim::Channel ch = ctrltest::input(3);
    QCOMPARE(ch.eq[0].gain, 255);
    // The expected values go through the store's own conversions, so this checks that each record
    // field reaches its proper band, not the conversion itself. Record 2 was loaded from base 12:
    // low-mid gain 14, high-mid frequency 18, high frequency 21.
    QCOMPARE(ch.eq[1].gain, int(DataManager::exchangeEqGain(r.lowMidGain)));
    QCOMPARE(ch.eq[2].freq, int(DataManager::exchangeEqMidFreq(r.highMidFreq)));
    QCOMPARE(ch.eq[3].freq, int(DataManager::exchangeEqHighFreq(r.highFreq)));
    QList<int> bands;
    for (const EqMessage &m : eqMessages()) {
        QCOMPARE(m.number, 3);
        bands << m.band;
    }
    QCOMPARE(bands, QList<int>({1, 2, 3, 4}));

    // Another strip's switch repaints nothing.
    signalLog.clear();
    cc->monoTrack = "Track4";
    cc->trackType = kTrackEven;
    cc->clicked_eq(true);
    QVERIFY(signalLog.isEmpty());
}

void TestChannelControl::eqSwitchOnLinkedPairWithLowCut()
{
    QScopedPointer<ChannelControl> cc(newController());
    // Set before linking on purpose: linking copies the odd record to the even one but leaves out
    // the low-cut flag. Channel 2 therefore ends with low gain 255 although its own flag is off.
    ChannelControl::sEqParam[0].lowCut = true;
    ChannelControl::setLinkedCh(kLinkCh1_2, true);
    ChannelControl::selectedCh = "Track1_2";
    cc->monoTrack = "Track1";
    cc->stereoTrack = "Track1_2";
    cc->trackType = kTrackStereo;
    cc->clicked_eq(true);

    QVERIFY(dm.getTrackEq("Track1_2"));
    QVERIFY(!dm.getTrackEq("Track1"));
    QCOMPARE(signalLog, QStringList({"eq"}));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(ChannelControl::sEqParam[i].eqOn);
        QCOMPARE(int(ChannelControl::sEqParam[i].lowGain), 255);
    }
    // The partner's own flag is not touched.
    QVERIFY(!ChannelControl::sEqParam[1].lowCut);

    // Two channels with four bands each make eight messages.
    QTRY_COMPARE(eqMessages().size(), 8);
    QList<int> bands1, bands2;
    for (const EqMessage &m : eqMessages()) {
        // The messages are sorted by channel, so each channel's bands must come in order while the
        // two channels may interleave. The one rule across channels is that the odd one comes
        // first.
        QVERIFY(m.number == 1 || m.number == 2);
        (m.number == 1 ? bands1 : bands2) << m.band;
        if (m.band == 1)
            QCOMPARE(m.gain, 255);
    }
    QCOMPARE(eqMessages().first().number, 1);
    QCOMPARE(bands1, QList<int>({1, 2, 3, 4}));
    QCOMPARE(bands2, QList<int>({1, 2, 3, 4}));
    // Channel 2 carries channel 1's settings.
    const unitsim::Channel c1 = ctrltest::input(1);
    const unitsim::Channel c2 = ctrltest::input(2);
    for (int b = 0; b < 4; ++b) {
        QCOMPARE(c2.eq[b].gain, c1.eq[b].gain);
        QCOMPARE(c2.eq[b].freq, c1.eq[b].freq);
        QCOMPARE(c2.eq[b].q, c1.eq[b].q);
        QCOMPARE(c2.eq[b].on, 1);
    }
}

void TestChannelControl::compSwitchOnLinkedPair()
{
    QScopedPointer<ChannelControl> cc(newController());
    ChannelControl::setLinkedCh(kLinkCh5_6, true);
    ChannelControl::selectedCh = "Track5_6";
    cc->monoTrack = "Track5";
    cc->stereoTrack = "Track5_6";
    cc->trackType = kTrackStereo;
    cc->clicked_comp(true);

    QVERIFY(dm.getTrackComp("Track5_6"));
    QCOMPARE(signalLog, QStringList({"comp"}));
    QVERIFY(ChannelControl::sCompParam[4].compOn);
    QVERIFY(ChannelControl::sCompParam[5].compOn);
    QTRY_COMPARE(ctrltest::input(5).comp.on, 1);
    QTRY_COMPARE(ctrltest::input(6).comp.on, 1);
    // The unit marks the two sides of a linked pair differently: 2 for the odd channel and 3 for
    // the even one.
    QCOMPARE(ctrltest::input(5).comp.link, 2);
    QCOMPARE(ctrltest::input(6).comp.link, 3);
    // The thresholds were loaded as 24 for channel 5 and 25 for channel 6, so they can match only
    // because the pair was linked.
    QCOMPARE(ctrltest::input(6).comp.threshold, ctrltest::input(5).comp.threshold);
}

void TestChannelControl::lowCutOnLinkedPair()
{
    ChannelControl cc(nullptr);
    ChannelControl::setLinkedCh(kLinkCh1_2, true);
    // The switches are set after linking, since linking copies record 0, including its EQ switch,
    // over record 1.
    ChannelControl::sEqParam[0].eqOn = true;
    ChannelControl::sEqParam[1].eqOn = true;
    cc.monoTrack = "Track1";
    cc.stereoTrack = "Track1_2";
    cc.trackType = kTrackStereo;
    const int before1 = commandsOf(1);
    const int before2 = commandsOf(2);
    cc.clicked_lcf(true);

    QVERIFY(dm.getEqLowCutFilter("Track1_2"));
    QVERIFY(ChannelControl::sEqParam[0].lowCut);
    QVERIFY(!ChannelControl::sEqParam[1].lowCut);
    QCOMPARE(int(ChannelControl::sEqParam[0].lowGain), 255);
    QCOMPARE(int(ChannelControl::sEqParam[1].lowGain), 255);

    QTRY_COMPARE(eqMessages().size(), 2);
    QCOMPARE(eqMessages()[0].number, 1);
    QCOMPARE(eqMessages()[1].number, 2);
    for (const EqMessage &m : eqMessages()) {
        QCOMPARE(m.band, 1);
        QCOMPARE(m.gain, 255);
    }
    // One more command per channel shows that the button sends the low band alone and nothing of
    // another kind.
    QCOMPARE(commandsOf(1), before1 + 1);
    QCOMPARE(commandsOf(2), before2 + 1);

    // Off again with the EQ on: the low band goes back to the knob's zero.
    cc.clicked_lcf(false);
    // The log was not cleared, so this counts both clicks: two messages for on and two for off.
    // The gain that comes back is that of knob value 0, not the 10 that was loaded for channel 1
    // at the start.
    QTRY_COMPARE(eqMessages().size(), 4);
    QCOMPARE(ctrltest::input(1).eq[0].gain, int(DataManager::exchangeEqGain(0)));
    QCOMPARE(ctrltest::input(2).eq[0].gain, int(DataManager::exchangeEqGain(0)));
}

void TestChannelControl::lowCutWhileEqOffFollowsButton()
{
    ChannelControl cc(nullptr);
    cc.monoTrack = "Track7";
    cc.stereoTrack = "Track7_8_L";
    cc.trackType = kTrackOdd;

    // On and off again while the EQ is off: nothing is sent ...
    cc.clicked_lcf(true);
    // The record takes the low-cut gain even while the EQ is off, although nothing is sent. The
    // second click must therefore undo the record as well as the flag.
    QCOMPARE(int(ChannelControl::sEqParam[6].lowGain), 255);
    cc.clicked_lcf(false);
    barrier();
    QVERIFY(eqMessages().isEmpty());
    QVERIFY(!ChannelControl::sEqParam[6].lowCut);
    QVERIFY(!dm.getEqLowCutFilter("Track7"));

    // ... and EQ on must not bring back a low cut the button shows off.
    cc.clicked_eq(true);
    QTRY_COMPARE(eqMessages().size(), 4);
    QCOMPARE(eqMessages()[0].band, 1);
    QVERIFY(eqMessages()[0].gain != 255);
    QCOMPARE(eqMessages()[0].gain, int(DataManager::exchangeEqGain(0)));

    // Low cut switched on while the EQ is off reaches the unit with EQ on.
    cc.clicked_eq(false);
    // The counts run on from here: switching the EQ off sends four bands too, giving 8, the low
    // cut adds none, and switching on again gives 12. Index 8 is then the first message of the
    // last batch, its band 1.
    QTRY_COMPARE(eqMessages().size(), 8);
    cc.clicked_lcf(true);
    barrier();
    QCOMPARE(eqMessages().size(), 8);
    cc.clicked_eq(true);
    QTRY_COMPARE(eqMessages().size(), 12);
    QCOMPARE(eqMessages()[8].gain, 255);
}

// ---- record setters ----------------------------------------------------------

void TestChannelControl::eqSetterSendsWhileOn_data()
{
    QTest::addColumn<bool>("eqOn");
    // The row name counts bands from 0, while the message carries 1 for the same band.
    QTest::newRow("EQ on: one band-0 message") << true;
    QTest::newRow("EQ off: nothing sent") << false;
}

void TestChannelControl::eqSetterSendsWhileOn()
{
    QFETCH(bool, eqOn);
    ChannelControl::sEqParam[2].eqOn = eqOn;
    ChannelControl::sEqParam[2].channel = 0; // the setter fills it in
    ChannelControl cc(nullptr);
    // The setters take the channel number counted from 1, so channel 3 writes to record index 2.
    cc.setEqParamLowGain(3, 40);

    QCOMPARE(int(ChannelControl::sEqParam[2].lowGain), 40);
    QCOMPARE(int(ChannelControl::sEqParam[2].channel), 3);
    barrier();
    if (eqOn) {
        QCOMPARE(eqMessages().size(), 1);
        QCOMPARE(eqMessages()[0].number, 3);
        QCOMPARE(eqMessages()[0].band, 1);
        QCOMPARE(eqMessages()[0].gain, int(DataManager::exchangeEqGain(40)));
    } else {
        QVERIFY(eqMessages().isEmpty());
    }
    // The partner is not linked and stays as it was.
    QVERIFY(sameEq(ChannelControl::sEqParam[3], eqRecord(4, 13)));
}

void TestChannelControl::eqSetterMirrorsLinkedPair()
{
    ChannelControl::setLinkedCh(kLinkCh1_2, true);
    ChannelControl::sEqParam[0].eqOn = true;
    ChannelControl::sEqParam[1].eqOn = true;
    ChannelControl cc(nullptr);
    cc.setEqParamHighMidQ(1, 90);

    // These are references into the static records, so the checks after the second setter call
    // below see its changes without reading the records again.
    const EqParameter &r1 = ChannelControl::sEqParam[0];
    const EqParameter &r2 = ChannelControl::sEqParam[1];
    QCOMPARE(int(r1.highMidQ), 90);
    QCOMPARE(int(r2.highMidQ), 90);
    QCOMPARE(r2.highMidGain, r1.highMidGain);
    QCOMPARE(r2.highMidFreq, r1.highMidFreq);
    QCOMPARE(int(r2.channel), 2);

    QTRY_COMPARE(eqMessages().size(), 2);
    QCOMPARE(eqMessages()[0].number, 1);
    QCOMPARE(eqMessages()[1].number, 2);
    QCOMPARE(eqMessages()[0].band, 3);
    QCOMPARE(eqMessages()[1].band, 3);
    QTRY_COMPARE(ctrltest::input(2).eq[2].q, int(DataManager::exchangeEqMidq(90)));

    // The partner's own EQ switch decides whether it is sent.
    ChannelControl::sEqParam[1].eqOn = false;
    // The even record still takes the new value, so the pair stays equal, but with its EQ off just
    // channel 1 is sent. That brings the total from 2 to 3.
    cc.setEqParamLowFreq(1, 77);
    QCOMPARE(int(r2.lowFreq), 77);
    QCOMPARE(r2.lowGain, r1.lowGain);
    barrier();
    QCOMPARE(eqMessages().size(), 3);
    QCOMPARE(eqMessages()[2].number, 1);
}

void TestChannelControl::compSetterOffMeansNotSent()
{
    const int before = commandsOf(5);
    ChannelControl cc(nullptr);
    // The record keeps the value although the compressor is off, so it is there when the
    // compressor is switched on later. The second call uses 61 so that its arrival can be told
    // apart from this one.
    cc.setCompParamRatio(5, 60);
    QCOMPARE(int(ChannelControl::sCompParam[4].ratio), 60);
    barrier();
    QCOMPARE(commandsOf(5), before);

    ChannelControl::sCompParam[4].compOn = true;
    cc.setCompParamRatio(5, 61);
    QTRY_COMPARE(commandsOf(5), before + 1);
    QCOMPARE(ctrltest::input(5).comp.ratio, int(DataManager::exchangeCompRatio(61)));
}

void TestChannelControl::compSetterMirrorsLinkedPair()
{
    ChannelControl::setLinkedCh(kLinkCh15_16, true);
    ChannelControl::sCompParam[14].compOn = true;
    ChannelControl::sCompParam[15].compOn = true;
    ChannelControl cc(nullptr);
    cc.setCompParamAttack(15, 99);

    const CompParameter &o = ChannelControl::sCompParam[14];
    const CompParameter &e = ChannelControl::sCompParam[15];
    QCOMPARE(int(e.attack), 99);
    QCOMPARE(e.threshold, o.threshold);
    QCOMPARE(e.ratio, o.ratio);
    QCOMPARE(e.gain, o.gain);
    QCOMPARE(e.release, o.release);
    QCOMPARE(int(e.channel), 16);
    // Knob value 99 reaches the unit as an attack of 200, and both channels must receive it, not
    // just the one that was set.
    QTRY_COMPARE(ctrltest::input(16).comp.attack, 200);
    QTRY_COMPARE(ctrltest::input(15).comp.attack, 200);
    QCOMPARE(ctrltest::input(16).comp.link, 3);
}

void TestChannelControl::settersIgnoreChannelsWithoutRecord_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("linkPair"); // -1: no link
    QTest::newRow("channel 0") << 0 << -1;
    QTest::newRow("channel 17") << 17 << -1;
    QTest::newRow("channel 255 (none)") << 255 << -1;
    // Channels 16 and 2 do have records, but while a pair is linked its settings are changed
    // through the odd channel. A call that names the even one is ignored, or the two halves could
    // drift apart.
    QTest::newRow("linked channel 16") << 16 << 7;
    QTest::newRow("linked even channel 2") << 2 << 0;
}

void TestChannelControl::settersIgnoreChannelsWithoutRecord()
{
    QFETCH(int, channel);
    QFETCH(int, linkPair);
    if (linkPair >= 0)
        ChannelControl::setLinkedCh(kLinkChParam(linkPair), true);
    // Every EQ and compressor is on, so a write that got through would also be sent and show up in
    // the command counts, not just in the records.
    for (int i = 0; i < 16; ++i) {
        ChannelControl::sEqParam[i].eqOn = true;
        ChannelControl::sCompParam[i].compOn = true;
    }
    EqParameter eqBefore[16];
    CompParameter compBefore[16];
    // The copies are taken after the link and the switches are in place, since both change the
    // records.
    std::memcpy(eqBefore, ChannelControl::sEqParam, sizeof eqBefore);
    std::memcpy(compBefore, ChannelControl::sCompParam, sizeof compBefore);

    const QList<int> commandsBefore = allCommands();

    ChannelControl cc(nullptr);
    const auto ch = static_cast<unsigned char>(channel);
    // The values 1 to 15 are all lower than what init() loaded into the same fields, for example 1
    // against a low gain of at least 10. A write that got through would therefore change the
    // record.
    cc.setEqParamLowGain(ch, 1);
    cc.setEqParamLowFreq(ch, 2);
    cc.setEqParamLowMidGain(ch, 3);
    cc.setEqParamLowMidFreq(ch, 4);
    cc.setEqParamLowMidQ(ch, 5);
    cc.setEqParamHighMidGain(ch, 6);
    cc.setEqParamHighMidFreq(ch, 7);
    cc.setEqParamHighMidQ(ch, 8);
    cc.setEqParamHighGain(ch, 9);
    cc.setEqParamHighFreq(ch, 10);
    cc.setCompParamThreshold(ch, 11);
    cc.setCompParamRatio(ch, 12);
    cc.setCompParamGain(ch, 13);
    cc.setCompParamAttack(ch, 14);
    cc.setCompParamRelease(ch, 15);

    for (int i = 0; i < 16; ++i) {
        QVERIFY2(sameEq(ChannelControl::sEqParam[i], eqBefore[i]), qPrintable(QString::number(i)));
        QVERIFY2(sameComp(ChannelControl::sCompParam[i], compBefore[i]), qPrintable(QString::number(i)));
    }
    barrier();
    QVERIFY(eqMessages().isEmpty());
    QCOMPARE(allCommands(), commandsBefore);
}

void TestChannelControl::buttonsIgnoreKeysWithoutRecord_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mono");
    QTest::addColumn<QString>("stereo");
    QTest::addColumn<int>("linkPair");
    QTest::newRow("none") << int(kTrackOdd) << "none" << "none" << -1;
    QTest::newRow("master") << int(kTrackMaster) << "Master" << "Master" << -1;
    // Track1 does name a channel, but not for a strip of the pair kind. The key has to fit the
    // kind, and the next row checks the opposite mismatch.
    QTest::newRow("pair kind with a channel key") << int(kTrackStereo) << "Track1" << "Track1" << -1;
    QTest::newRow("single kind with a pair key") << int(kTrackOdd) << "Track3_4" << "Track3_4" << -1;
    QTest::newRow("linked even channel") << int(kTrackEven) << "Track2" << "Track1_2_R" << 0;
    QTest::newRow("linked channel 16") << int(kTrackEven) << "Track16" << "Track15_16_R" << 7;
}

void TestChannelControl::buttonsIgnoreKeysWithoutRecord()
{
    QFETCH(int, kind);
    QFETCH(QString, mono);
    QFETCH(QString, stereo);
    QFETCH(int, linkPair);
    if (linkPair >= 0)
        ChannelControl::setLinkedCh(kLinkChParam(linkPair), true);
    for (int i = 0; i < 16; ++i) {
        // Each click below would change something if it were accepted: the EQ and low cut start on
        // and are switched off, and the compressor starts off from init() and is switched on.
        ChannelControl::sEqParam[i].eqOn = true;
        ChannelControl::sEqParam[i].lowCut = true;
    }
    EqParameter eqBefore[16];
    CompParameter compBefore[16];
    std::memcpy(eqBefore, ChannelControl::sEqParam, sizeof eqBefore);
    std::memcpy(compBefore, ChannelControl::sCompParam, sizeof compBefore);

    const QList<int> commandsBefore = allCommands();

    ChannelControl cc(nullptr);
    cc.monoTrack = mono;
    cc.stereoTrack = stereo;
    cc.trackType = kind;
    cc.clicked_eq(false);
    cc.clicked_comp(true);
    cc.clicked_lcf(false);

    for (int i = 0; i < 16; ++i) {
        QVERIFY2(sameEq(ChannelControl::sEqParam[i], eqBefore[i]), qPrintable(QString::number(i)));
        QVERIFY2(sameComp(ChannelControl::sCompParam[i], compBefore[i]), qPrintable(QString::number(i)));
    }
    barrier();
    QVERIFY(eqMessages().isEmpty());
    QCOMPARE(allCommands(), commandsBefore);
    // A bad key must be stopped before anything is sent, so the unit must have had no malformed
    // command to reject either.
    QVERIFY(ctrltest::unit().mixer().rejected.empty());
}

// ---- link, loaders and queries -----------------------------------------------------

void TestChannelControl::stereoLink()
{
    // The odd channel gets flags that the even one lacks, which shows which of them linking
    // copies: the EQ and compressor switches are carried over, the low-cut flag is not.
    ChannelControl::sEqParam[0].eqOn = true;
    ChannelControl::sEqParam[0].lowCut = true;
    ChannelControl::sCompParam[0].compOn = true;
    ChannelControl::sEqParam[1].lowCut = false;
    const EqParameter odd = ChannelControl::sEqParam[0];
    const CompParameter oddComp = ChannelControl::sCompParam[0];

    ChannelControl cc(nullptr);
    QVERIFY(!cc.checkLinkedCh(kLinkCh1_2));
    cc.setLinkedCh(kLinkCh1_2, true);
    QVERIFY(cc.checkLinkedCh(kLinkCh1_2));
    QVERIFY(!cc.checkLinkedCh(kLinkCh3_4));

    // The expected even record is built from the odd one, so every field not named here must have
    // been copied. The low gain of channel 2, for example, changes from 11 to 10.
    EqParameter expected = odd;
    expected.lowCut = false; // the even channel keeps its own flag ...
    expected.channel = 2;    // ... and its number
    expected.linked = true;
    QVERIFY(sameEq(ChannelControl::sEqParam[1], expected));
    QVERIFY(ChannelControl::sEqParam[0].linked);
    CompParameter expectedComp = oddComp;
    expectedComp.channel = 2;
    expectedComp.linked = true;
    QVERIFY(sameComp(ChannelControl::sCompParam[1], expectedComp));
    QVERIFY(ChannelControl::sCompParam[0].linked);
    // Linking sends nothing.
    barrier();
    QVERIFY(eqMessages().isEmpty());

    // Unlinking clears the flags and keeps every value.
    const EqParameter evenLinked = ChannelControl::sEqParam[1];
    // The even channel keeps the values it took from the odd one, since its earlier settings are
    // not brought back. Its record must differ from the linked one in the linked flag alone.
    cc.setLinkedCh(kLinkCh1_2, false);
    QVERIFY(!cc.checkLinkedCh(kLinkCh1_2));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(!ChannelControl::sEqParam[i].linked);
        QVERIFY(!ChannelControl::sCompParam[i].linked);
    }
    EqParameter evenUnlinked = evenLinked;
    evenUnlinked.linked = false;
    QVERIFY(sameEq(ChannelControl::sEqParam[1], evenUnlinked));
    // Other pairs are untouched, and an out-of-range pair is ignored.
    QVERIFY(sameEq(ChannelControl::sEqParam[2], eqRecord(3, 12)));
    // Valid pairs run from 0 to 7, so 8 is the first one past the end.
    cc.setLinkedCh(kLinkChParam(8), true);
    QVERIFY(!cc.checkLinkedCh(kLinkChParam(8)));
}

void TestChannelControl::loadersAndQueries()
{
    ChannelControl cc(nullptr);
    EqParameter p = eqRecord(16, 100);
    p.eqOn = true;
    cc.setEqParam(15, p);
    QVERIFY(sameEq(ChannelControl::sEqParam[15], p));
    // Index 16 is one past the last record. The neighbour at index 15 is compared again to show
    // that nothing was written there instead.
    cc.setEqParam(16, eqRecord(17, 1)); // no such record
    QVERIFY(sameEq(ChannelControl::sEqParam[15], p));

    CompParameter c = compRecord(5, 40);
    c.compOn = true;
    cc.setCompParam(4, c);
    QVERIFY(sameComp(ChannelControl::sCompParam[4], c));
    // Both loaded records have their switch on, yet loading must stay silent: it fills the records
    // and sends nothing to the unit.
    barrier();
    QVERIFY(eqMessages().isEmpty());

    ChannelControl::sEqParam[4].eqOn = true;
    ChannelControl::sEqParam[5].eqOn = false;
    // A pair key is answered from its odd channel. Channel 5 has its EQ on and channel 6 has it
    // off, so Track5_6 reports on while Track6 alone reports off. The answers for the compressor
    // and for Track16 come from the records loaded above.
    ChannelControl::selectedCh = "Track5_6";
    QVERIFY(cc.queryIsSelectedChEqOn());
    QVERIFY(cc.queryIsSelectedChCompOn());
    ChannelControl::selectedCh = "Track6";
    QVERIFY(!cc.queryIsSelectedChEqOn());
    ChannelControl::selectedCh = "Track16";
    QVERIFY(cc.queryIsSelectedChEqOn());
    ChannelControl::selectedCh = "none";
    QVERIFY(!cc.queryIsSelectedChEqOn());
    QVERIFY(!cc.queryIsSelectedChCompOn());
}

// This supplies main() with the application object that the labels and buttons need. The moc file
// is included below because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestChannelControl)
#include "test_channelcontrol.moc"
