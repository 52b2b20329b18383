// Conversions of the parameter store: control texts and knob positions to
// device values, track keys to device channels, device facts to texts.
#include <QTemporaryDir>
#include <QtTest>

#include "datamanager.h"

// Checks the store's pure conversions through static DataManager calls, with no store object and
// no unit attached. Most tests are table-driven: a data slot lists inputs with the expected device
// value, and its partner slot fetches one row and compares. Many rows sit on the edges of a step
// or just outside the valid range, since stored settings can hold values the panel would not
// produce. The sound card test builds a small ALSA and sysfs tree in a temporary directory, and
// the meter test fills record and meter arrays by hand. The tests share no state, so their order
// does not matter.
class TestStoreConversions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: faderLevel runs once for each row that faderLevel_data adds.
    // Renaming one without the other breaks the pair, and QFETCH then finds no data.
    void faderLevel_data();
    void faderLevel();
    void panLabel_data();
    void panLabel();
    void eqGain_data();
    void eqGain();
    void eqFrequencyAndQ_data();
    void eqFrequencyAndQ();
    void compressor_data();
    void compressor();
    void compressorTablesAreMonotonic();
    void compressorLink_data();
    void compressorLink();
    void trackNumbers_data();
    void trackNumbers();
    void lineOutMapping();
    void firmVersion_data();
    void firmVersion();
    void sampleRateText_data();
    void sampleRateText();
    void sampleRateFromOutputs();
    void unitSoundCard();
    void meterMapping();
};

// The expected level is the number in the text, held within -127 to 6. Text that holds no number
// gives 0, and both spellings of lower-case infinity give the bottom value -127.
void TestStoreConversions::faderLevel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::newRow("0 dB") << "0" << 0;
    QTest::newRow("top") << "6" << 6;
    QTest::newRow("-20") << "-20" << -20;
    QTest::newRow("bottom of the scale") << "-96" << -96;
    // The trailing blank belongs to the text: this is the spelling the device tests also pass for
    // minus infinity.
    QTest::newRow("minus infinity") << "infinity " << -127;
    // A stored text the panel never writes must not wrap into the byte.
    QTest::newRow("infinity without its blank") << "infinity" << -127;
    QTest::newRow("above the top") << "7" << 6;
    // Clamping has to come before narrowing to a byte. As a signed byte 250 would read as -6 and
    // 300 as 44, both plausible levels that would hide the bad input.
    QTest::newRow("wraps as a byte: 250") << "250" << 6;
    QTest::newRow("wraps as a byte: 300") << "300" << 6;
    QTest::newRow("below minus infinity") << "-200" << -127;
    QTest::newRow("-129 would wrap to +127") << "-129" << -127;
    // The number does not fit a 32-bit int, so a plain int parse would fail and give 0. The row
    // demands the top level instead, as for other values that are too large.
    QTest::newRow("huge") << "99999999999999" << 6;
    QTest::newRow("no number") << "loud" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("other capitalisation") << "Infinity " << 0;
}

void TestStoreConversions::faderLevel()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QCOMPARE(int(DataManager::exchangeFaderValueToLevel(text)), level);
}

// L and R labels run from 1 to 20 and scale to 127 steps a side, rounded to nearest: R2 is 2 * 127
// / 20 = 12.7, so 13, and R10 is 63.5, so 64. Left is the same value negated.
void TestStoreConversions::panLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("value"); // signed device byte, or 255 for no label
    QTest::newRow("L20") << "L20" << -127;
    QTest::newRow("L19") << "L19" << -121;
    QTest::newRow("L10") << "L10" << -64;
    QTest::newRow("L1") << "L1" << -6;
    QTest::newRow("C") << "C" << 0;
    QTest::newRow("R1") << "R1" << 6;
    QTest::newRow("R2") << "R2" << 13;
    QTest::newRow("R10 rounds half away from zero") << "R10" << 64;
    QTest::newRow("R19") << "R19" << 121;
    QTest::newRow("R20") << "R20" << 127;
    // From here on the labels are invalid. The match is exact: no leading zero, no lower case, no
    // blank, and no line feed before or after, which a loosely anchored pattern could let through.
    QTest::newRow("X") << "X" << 255;
    QTest::newRow("R21") << "R21" << 255;
    QTest::newRow("R0") << "R0" << 255;
    QTest::newRow("L05") << "L05" << 255;
    QTest::newRow("lower case") << "r5" << 255;
    QTest::newRow("trailing blank") << "C " << 255;
    QTest::newRow("trailing line feed") << "R5\n" << 255;
    QTest::newRow("line feed before") << "\nL5" << 255;
    QTest::newRow("centre, line feed") << "C\n" << 255;
    QTest::newRow("empty") << "" << 255;
}

void TestStoreConversions::panLabel()
{
    QFETCH(QString, label);
    QFETCH(int, value);
    const unsigned char byte = DataManager::exchangePanLabelToNum(label);
    // The marker is compared as an unsigned byte, the pan values as signed ones. The two cannot
    // collide: 255 read as signed is -1, while the smallest step away from the centre is 6.
    if (value == 255)
        QCOMPARE(int(byte), 255);
    else
        QCOMPARE(int(static_cast<signed char>(byte)), value);
}

// Each gain step spans five positions, (position - 1) / 5: 61 to 65 give 12 and 66 gives 13. The
// ends differ: position 0 joins step 0, and 127, which would work out as 25, is held at 24.
void TestStoreConversions::eqGain_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("step");
    const int table[][2] = {{0, 0},     {1, 0},     {5, 0},     {6, 1},    {10, 1},
                            {11, 2},    {60, 11},   {61, 12},   {63, 12},  {65, 12},
                            {66, 13},   {116, 23},  {120, 23},  {121, 24}, {127, 24},
                            // Out of the knob's range: 0 dB, and 255 never
                            // means low cut in the conversion itself.
                            {128, 12},  {200, 12},  {254, 12},  {255, 12}};
    // The position doubles as the row name, so a failure shows which knob position broke.
    for (const auto &row : table)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

void TestStoreConversions::eqGain()
{
    QFETCH(int, position);
    QFETCH(int, step);
    QCOMPARE(int(DataManager::exchangeEqGain(uchar(position))), step);
}

// The rows follow integer divisions: low is position / 4, mid position / 2, high 32 + position / 4
// and Q position / 18. Position 107 gives 26, 53, 58 and 5; at 108 all four move up by one.
void TestStoreConversions::eqFrequencyAndQ_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("mid");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("q");
    QTest::newRow("0") << 0 << 0 << 0 << 32 << 0;
    QTest::newRow("3") << 3 << 0 << 1 << 32 << 0;
    QTest::newRow("17") << 17 << 4 << 8 << 36 << 0;
    QTest::newRow("18") << 18 << 4 << 9 << 36 << 1;
    QTest::newRow("20 (low default)") << 20 << 5 << 10 << 37 << 1;
    QTest::newRow("36 (Q default)") << 36 << 9 << 18 << 41 << 2;
    QTest::newRow("107") << 107 << 26 << 53 << 58 << 5;
    QTest::newRow("108") << 108 << 27 << 54 << 59 << 6;
    QTest::newRow("124") << 124 << 31 << 62 << 63 << 6;
    // 126 / 18 would be 7, but the last Q step is 6, so the result is capped. The row for 255
    // checks the caps on the three frequencies too: uncapped, low would be 63 instead of 31.
    QTest::newRow("126") << 126 << 31 << 63 << 63 << 6;
    QTest::newRow("127") << 127 << 31 << 63 << 63 << 6;
    QTest::newRow("255") << 255 << 31 << 63 << 63 << 6;
}

void TestStoreConversions::eqFrequencyAndQ()
{
    QFETCH(int, position);
    QFETCH(int, low);
    QFETCH(int, mid);
    QFETCH(int, high);
    QFETCH(int, q);
    QCOMPARE(int(DataManager::exchangeEqLowFreq(uchar(position))), low);
    QCOMPARE(int(DataManager::exchangeEqMidFreq(uchar(position))), mid);
    QCOMPARE(int(DataManager::exchangeEqHighFreq(uchar(position))), high);
    QCOMPARE(int(DataManager::exchangeEqMidq(uchar(position))), q);
}

// Attack is 2 * (position + 1) up to 200, release is position + 1 up to 100, and gain is position
// / 6 up to 20. Position 39 gives 80, 40 and 6. Ratio climbs in uneven jumps, for example from 160
// at position 83 to 255 at 84.
void TestStoreConversions::compressor_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("threshold"); // signed dB
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("attack");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("gain");
    QTest::newRow("0") << 0 << -32 << 10 << 2 << 1 << 0;
    QTest::newRow("3") << 3 << -32 << 10 << 8 << 4 << 0;
    QTest::newRow("4") << 4 << -31 << 10 << 10 << 5 << 0;
    QTest::newRow("5") << 5 << -31 << 10 << 12 << 6 << 0;
    QTest::newRow("6") << 6 << -31 << 11 << 14 << 7 << 1;
    QTest::newRow("39") << 39 << -23 << 25 << 80 << 40 << 6;
    // Threshold steps are not equally wide: -22 covers only positions 40 to 42, while -32 covers 0
    // to 3. Replacing the conversion with a plain position / 4 - 32 would fail at 43, which must
    // give -21.
    QTest::newRow("40") << 40 << -22 << 25 << 82 << 41 << 6;
    QTest::newRow("42") << 42 << -22 << 30 << 86 << 43 << 7;
    QTest::newRow("43") << 43 << -21 << 30 << 88 << 44 << 7;
    QTest::newRow("47") << 47 << -20 << 30 << 96 << 48 << 7;
    QTest::newRow("50") << 50 << -19 << 35 << 102 << 51 << 8;
    QTest::newRow("64") << 64 << -16 << 50 << 130 << 65 << 10;
    QTest::newRow("65") << 65 << -15 << 50 << 132 << 66 << 10;
    QTest::newRow("72") << 72 << -13 << 80 << 146 << 73 << 12;
    QTest::newRow("78") << 78 << -12 << 160 << 158 << 79 << 13;
    QTest::newRow("80") << 80 << -11 << 160 << 162 << 81 << 13;
    QTest::newRow("83") << 83 << -11 << 160 << 168 << 84 << 13;
    QTest::newRow("84") << 84 << -10 << 255 << 170 << 85 << 14;
    QTest::newRow("98") << 98 << -7 << 255 << 198 << 99 << 16;
    QTest::newRow("99") << 99 << -7 << 255 << 200 << 100 << 16;
    QTest::newRow("119") << 119 << -2 << 255 << 200 << 100 << 19;
    QTest::newRow("120") << 120 << -1 << 255 << 200 << 100 << 20;
    QTest::newRow("123") << 123 << -1 << 255 << 200 << 100 << 20;
    QTest::newRow("124") << 124 << 0 << 255 << 200 << 100 << 20;
    QTest::newRow("127") << 127 << 0 << 255 << 200 << 100 << 20;
    // Beyond the knob: still inside the unit's ranges.
    QTest::newRow("200") << 200 << 0 << 255 << 200 << 100 << 20;
    QTest::newRow("254") << 254 << 0 << 255 << 200 << 100 << 20;
    // Release shows why the limit must apply before narrowing: 255 + 1 is 256, which would wrap to
    // 0 in a byte, below the lowest value of 1.
    QTest::newRow("255") << 255 << 0 << 255 << 200 << 100 << 20;
}

void TestStoreConversions::compressor()
{
    QFETCH(int, position);
    QFETCH(int, threshold);
    QFETCH(int, ratio);
    QFETCH(int, attack);
    QFETCH(int, release);
    QFETCH(int, gain);
    const uchar pos = uchar(position);
    // The threshold is read as a signed byte, so the bit pattern 224 counts as -32. The other four
    // are compared unsigned, because ratio and attack go above 127.
    QCOMPARE(int(static_cast<signed char>(DataManager::exchangeCompThreshold(pos))), threshold);
    QCOMPARE(int(DataManager::exchangeCompRatio(pos)), ratio);
    QCOMPARE(int(DataManager::exchangeCompAttack(pos)), attack);
    QCOMPARE(int(DataManager::exchangeCompRelease(pos)), release);
    QCOMPARE(int(DataManager::exchangeCompGain(pos)), gain);
}

// Over every position the values stay inside the unit's ranges and never
// step backwards as the knob turns up.
void TestStoreConversions::compressorTablesAreMonotonic()
{
    // Start values lie at or below each range, so position 0 passes the comparison with its
    // predecessor. The order matches v: threshold, ratio, attack, release, gain.
    int last[5] = {-1000, 0, 0, 0, -1};
    // The counter is an int because a uchar could never exceed 255 and the loop would not end.
    for (int p = 0; p <= 255; ++p) {
        const uchar pos = uchar(p);
        const int v[5] = {int(static_cast<signed char>(DataManager::exchangeCompThreshold(pos))),
                          int(DataManager::exchangeCompRatio(pos)),
                          int(DataManager::exchangeCompAttack(pos)),
                          int(DataManager::exchangeCompRelease(pos)),
                          int(DataManager::exchangeCompGain(pos))};
        QVERIFY2(v[0] >= -32 && v[0] <= 0, qPrintable(QString::number(p)));
        // Ratio has a gap: nothing between 160 and 255 is allowed, so a conversion that
        // interpolated between the two would fail here.
        QVERIFY2(v[1] >= 10 && (v[1] <= 160 || v[1] == 255), qPrintable(QString::number(p)));
        QVERIFY2(v[2] >= 2 && v[2] <= 200, qPrintable(QString::number(p)));
        QVERIFY2(v[3] >= 1 && v[3] <= 100, qPrintable(QString::number(p)));
        QVERIFY2(v[4] >= 0 && v[4] <= 20, qPrintable(QString::number(p)));
        for (int i = 0; i < 5; ++i)
            QVERIFY2(v[i] >= last[i], qPrintable(QStringLiteral("position %1 value %2").arg(p).arg(i)));
        // Each position is compared with its direct neighbour, so a dip is reported at the
        // position where it happens.
        std::copy(v, v + 5, last);
    }
}

// Without a link the value is 1 whatever the channel. With one, the odd channel of a pair gets 2
// and the even channel 3, so 15 gives 2 and 16 gives 3.
void TestStoreConversions::compressorLink_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("link");
    QTest::newRow("unlinked 1") << false << 1 << 1;
    QTest::newRow("unlinked 2") << false << 2 << 1;
    QTest::newRow("linked 1") << true << 1 << 2;
    QTest::newRow("linked 2") << true << 2 << 3;
    QTest::newRow("linked 15") << true << 15 << 2;
    QTest::newRow("linked 16") << true << 16 << 3;
}

void TestStoreConversions::compressorLink()
{
    QFETCH(bool, linked);
    QFETCH(int, channel);
    QFETCH(int, link);
    QCOMPARE(int(DataManager::exchangeCompLink(linked, uchar(channel))), link);
}

// 255 marks a number that does not apply. A single track fills only the first number, a pair fills
// both, and the separate form accepts single tracks only, so Track1_2 gives 1 and 2 but 255 there.
void TestStoreConversions::trackNumbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("separate");
    QTest::newRow("Track1") << "Track1" << 1 << 255 << 1;
    QTest::newRow("Track9") << "Track9" << 9 << 255 << 9;
    QTest::newRow("Track16") << "Track16" << 16 << 255 << 16;
    QTest::newRow("Track1_2") << "Track1_2" << 1 << 2 << 255;
    QTest::newRow("Track7_8") << "Track7_8" << 7 << 8 << 255;
    QTest::newRow("Track15_16") << "Track15_16" << 15 << 16 << 255;
    // Master yields the same numbers as Track1_2. The numbers alone cannot tell the stereo bus
    // from inputs 1 and 2, so a caller must choose the channel group from the key.
    QTest::newRow("Master") << "Master" << 1 << 2 << 255;
    QTest::newRow("lower case") << "track9" << 255 << 255 << 255;
    QTest::newRow("phase key") << "Track1_2_L" << 255 << 255 << 255;
    QTest::newRow("Track17") << "Track17" << 255 << 255 << 255;
    // Pairs start on an odd channel, so neighbours such as 2 and 3 are no valid key.
    QTest::newRow("Track2_3") << "Track2_3" << 255 << 255 << 255;
    QTest::newRow("none") << "none" << 255 << 255 << 255;
    QTest::newRow("empty") << "" << 255 << 255 << 255;
}

void TestStoreConversions::trackNumbers()
{
    QFETCH(QString, key);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, separate);
    // Zero is no expected result in this table, so a conversion that returned without writing its
    // output would fail.
    unsigned char numbers[2] = {0, 0};
    DataManager::exchangeTrackNum(key, numbers);
    QCOMPARE(int(numbers[0]), first);
    QCOMPARE(int(numbers[1]), second);
    unsigned char number = 0;
    DataManager::exchangeTrackNumForSeparate(key, &number);
    QCOMPARE(int(number), separate);
}

void TestStoreConversions::lineOutMapping()
{
    for (int n = 1; n <= 8; ++n) {
        // The type starts as a different group so that the check proves the call sets it.
        moxmsg_data_ch_t type = MOXMSG_DATA_CH_INPUT;
        unsigned char number = 0;
        DataManager::exchangeLineOutNum(QStringLiteral("LineOut%1").arg(n), type, number);
        QCOMPARE(int(type), int(MOXMSG_DATA_CH_LINEOUT));
        QCOMPARE(int(number), n);
    }
    // A key that names no line output still gets the line-out type, but with number 9, one past
    // the last output. Callers have to test the number, not the type.
    for (const char *key : {"LineOut0", "LineOut9", "lineout1", "Track1"}) {
        moxmsg_data_ch_t type = MOXMSG_DATA_CH_INPUT;
        unsigned char number = 0;
        DataManager::exchangeLineOutNum(key, type, number);
        QCOMPARE(int(type), int(MOXMSG_DATA_CH_LINEOUT));
        QCOMPARE(int(number), 9);
    }
    // Each row is source index, group, number. Indexes 0 and 1 are the stereo bus sides; 2 to 9
    // are group 3 with number index - 1, so 9 gives 8. From 10 on both results are 0, meaning no
    // source.
    const int sources[][3] = {{0, 2, 1}, {1, 2, 2}, {2, 3, 1}, {3, 3, 2},
                              {9, 3, 8}, {10, 0, 0}, {255, 0, 0}};
    for (const auto &s : sources) {
        moxmsg_data_ch_t group = MOXMSG_DATA_CH_INPUT;
        unsigned char number = 99;
        DataManager::exchangeOutputSignal(uchar(s[0]), group, number);
        QCOMPARE(int(group), s[1]);
        QCOMPARE(int(number), s[2]);
    }
}

// The version is split at its last two digits and the build padded to four: 105 and 12 become
// "1.05 0012". Version 0 means no device, whatever the build says.
void TestStoreConversions::firmVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("text");
    QTest::newRow("no version") << 0 << 12 << "No Device";
    QTest::newRow("no version, no build") << 0 << 0 << "No Device";
    QTest::newRow("105/12") << 105 << 12 << "1.05 0012";
    QTest::newRow("210/48") << 210 << 48 << "2.10 0048";
    QTest::newRow("100/0") << 100 << 0 << "1.00 0000";
    QTest::newRow("widths are minimums") << 1234 << 56789 << "12.34 56789";
    QTest::newRow("below 1.00") << 7 << 1 << "0.07 0001";
    QTest::newRow("largest") << 65535 << 65535 << "655.35 65535";
}

void TestStoreConversions::firmVersion()
{
    QFETCH(int, version);
    QFETCH(int, build);
    QFETCH(QString, text);
    QCOMPARE(DataManager::formatFirmVersion(ushort(version), ushort(build)), text);
}

// Only listed rates are reformatted, and always with one decimal. Any other text comes back
// unchanged, so 32000 does not turn into "32.0 kHz".
void TestStoreConversions::sampleRateText_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("44100") << "44100" << "44.1 kHz";
    QTest::newRow("48000") << "48000" << "48.0 kHz";
    QTest::newRow("88200") << "88200" << "88.2 kHz";
    QTest::newRow("96000") << "96000" << "96.0 kHz";
    QTest::newRow("176400") << "176400" << "176.4 kHz";
    QTest::newRow("192000") << "192000" << "192.0 kHz";
    QTest::newRow("other rate") << "32000" << "32000";
    QTest::newRow("not a rate") << "fast" << "fast";
    QTest::newRow("empty") << "" << "";
}

void TestStoreConversions::sampleRateText()
{
    QFETCH(QString, rate);
    QFETCH(QString, text);
    QCOMPARE(DataManager::exchangeSampleRate(rate), text);
}

void TestStoreConversions::sampleRateFromOutputs()
{
    QCOMPARE(DataManager::sampleRateOf({}), QStringLiteral("No Device"));
    // Both near misses, one in lower case and one with a trailing blank, must not count as the
    // unit's output.
    QCOMPARE(DataManager::sampleRateOf({{"Built-in Output", 44100}, {"mox-tessor", 48000},
                                        {"Mox-Tessor ", 48000}}),
             QStringLiteral("No Device"));
    // The first output named exactly DRIVER_NAME decides.
    QCOMPARE(DataManager::sampleRateOf({{"Built-in Output", 44100}, {DRIVER_NAME, 96000},
                                        {DRIVER_NAME, 48000}}),
             QStringLiteral("96.0 kHz"));
    // A rate outside the list is shown as its bare number, as in the text conversion.
    QCOMPARE(DataManager::sampleRateOf({{DRIVER_NAME, 22050}}), QStringLiteral("22050"));
}

// The unit's sound card is found by its USB identifiers, and its outputs,
// as ALSA and as a sound server name them, are listed under DRIVER_NAME.
void TestStoreConversions::unitSoundCard()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString asound = root.filePath("asound");
    const QString sys = root.filePath("sys");
    // Creates missing parent directories and ends the text with a line feed, as the kernel's own
    // files do. The file is closed on return, so the code under test reads complete content, and
    // it must strip that line feed.
    auto write = [](const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text + "\n") == text.size() + 1;
    };
    auto addCard = [&](int number, const QByteArray &id, const QByteArray &usbId,
                       const QByteArray &usbBus) {
        const QString dir = asound + QStringLiteral("/card%1").arg(number);
        QVERIFY(write(dir + "/id", id));
        // An empty USB id stands for a card that is not on USB: it gets neither a usbid nor a
        // usbbus file.
        if (!usbId.isEmpty()) {
            QVERIFY(write(dir + "/usbid", usbId));
            QVERIFY(write(dir + "/usbbus", usbBus));
        }
    };
    auto addUsbDevice = [&](const QString &name, int bus, int dev, const QByteArray &maker,
                            const QByteArray &product, const QByteArray &serial) {
        const QString dir = sys + "/bus/usb/devices/" + name;
        QVERIFY(write(dir + "/busnum", QByteArray::number(bus)));
        QVERIFY(write(dir + "/devnum", QByteArray::number(dev)));
        QVERIFY(write(dir + "/manufacturer", maker));
        QVERIFY(write(dir + "/product", product));
        if (!serial.isEmpty())
            QVERIFY(write(dir + "/serial", serial));
    };
    // ALSA writes usbid as vendor and product in four lower-case hex digits each, so the zero
    // padding is needed for a match.
    const QByteArray unitId = QStringLiteral("%1:%2")
                                  .arg(MOX_USB_VENDOR_ID, 4, 16, QLatin1Char('0'))
                                  .arg(MOX_USB_PRODUCT_ID, 4, 16, QLatin1Char('0'))
                                  .toLatin1();
    addCard(0, "PCH", QByteArray(), QByteArray());
    addCard(1, "Headset", "046d:0a8f", "001/003");
    // The usbbus text holds bus and device number. "001/005" leads to the sysfs device whose
    // busnum is 1 and devnum is 5, so the leading zeros must not matter.
    addCard(2, "Tessor", unitId, "001/005");
    // An entry that starts with "card" but has no number after it must not be taken for a sound
    // card.
    QVERIFY(QDir().mkpath(asound + "/cards"));
    addUsbDevice("1-1", 1, 3, "Logitech", "USB Headset", QByteArray());
    // The odd characters exercise the name building. Two blanks in the maker shrink to one
    // underscore, while a blank next to a bracket gives two, and the slash in the serial becomes
    // one as well.
    addUsbDevice("1-4", 1, 5, "ORVANE  Audio", "Mox-Tessor (2)", "A1/2");
    // Same device number as the unit but on another bus, so matching on devnum alone could pick
    // the wrong device.
    addUsbDevice("2-1", 2, 5, "Other", "Thing", QByteArray());

    const QStringList cards = DataManager::unitSoundCards(asound, sys);
    // The order is card number, card id, then the name a sound server derives from the USB
    // strings.
    QCOMPARE(cards, QStringList({"2", "Tessor", "usb-ORVANE_Audio_Mox-Tessor__2__A1_2"}));
    QCOMPARE(DataManager::unitSoundCards(root.filePath("missing"), sys), QStringList());
    // Without its USB device in sysfs the card is still found by ALSA names.
    QCOMPARE(DataManager::unitSoundCards(asound, root.filePath("nosys")),
             QStringList({"2", "Tessor"}));

    // Each true name has a near miss that merely begins with the same text: card 20 against 2, an
    // id with an extra digit, a serial ending in 23 instead of 2. Plain prefix matching would
    // claim those foreign outputs.
    const struct {
        const char *platform;
        bool unit;
    } names[] = {
        {"front:CARD=Tessor,DEV=0", true},
        {"sysdefault:CARD=Tessor", true},
        {"hw:CARD=Tessor,DEV=0", true},
        {"hw:2,0", true},
        {"plughw:2", true},
        {"alsa_output.usb-ORVANE_Audio_Mox-Tessor__2__A1_2-00.analog-stereo", true},
        {"alsa_output.usb-ORVANE_Audio_Mox-Tessor__2__A1_2-00.iec958-stereo", true},
        {"alsa_output.usb-ORVANE_Audio_Mox-Tessor__2__A1_23-00.analog-stereo", false},
        {"alsa_output.usb-Logitech_USB_Headset-00.analog-stereo", false},
        {"alsa_output.pci-0000_00_1f.3.analog-stereo", false},
        {"front:CARD=PCH,DEV=0", false},
        {"front:CARD=Tessor2,DEV=0", false},
        {"hw:20,0", false},
        {"default", false},
        {"Headset", false},
    };
    for (const auto &n : names) {
        const QString listed = DataManager::audioOutputName(n.platform, cards);
        // An output that does not belong to the unit must keep its platform name unchanged.
        QVERIFY2(listed == (n.unit ? DRIVER_NAME : QString(n.platform)), n.platform);
    }
    // With no card found, even a name that would otherwise match stays as it is.
    QCOMPARE(DataManager::audioOutputName("front:CARD=Tessor,DEV=0", {}),
             QStringLiteral("front:CARD=Tessor,DEV=0"));
}

// Meters 0 to 15 belong to inputs 1 to 16, meters 16 and 17 to stereo bus 1 and 2. A record's
// group and number choose the meter, not its place in the array.
void TestStoreConversions::meterMapping()
{
    levelMeter meters[18];
    for (int i = 0; i < 18; ++i)
        meters[i] = levelMeter{nullptr, nullptr, uint16_t(1000 + i), uint8_t(i), 7};
    moxctl_meter_info_t records[18] = {};
    records[0] = {MOXMSG_DATA_CH_INPUT, 1, 100};
    records[1] = {MOXMSG_DATA_CH_INPUT, 5, 32769};  // above full scale reads 0
    records[2] = {MOXMSG_DATA_CH_INPUT, 16, 32768}; // full scale is kept
    // The bus records come in reverse order on purpose: number 2 must still land in meter 17 and
    // number 1 in meter 16.
    records[3] = {MOXMSG_DATA_CH_STEREOBUS, 2, 300};
    records[4] = {MOXMSG_DATA_CH_STEREOBUS, 1, 200};
    records[5] = {MOXMSG_DATA_CH_INPUT, 0, 1};      // no such channel
    records[6] = {MOXMSG_DATA_CH_INPUT, 17, 2};
    records[7] = {MOXMSG_DATA_CH_STEREOBUS, 3, 3};
    records[8] = {MOXMSG_DATA_CH_COMPUTER, 1, 4};
    records[9] = {MOXMSG_DATA_CH_INPUT, 1, 65535};  // a later record wins
    // records 10..17 are unfilled (group 0) and skipped
    QVERIFY(DataManager::mapLevelMeter(records, 18, meters));
    // The last record for input 1 replaces the earlier 100, and its 65535 is above full scale, so
    // the meter reads 0.
    QCOMPARE(int(meters[0].level), 0);
    QCOMPARE(int(meters[4].level), 0);
    QCOMPARE(int(meters[15].level), 32768);
    QCOMPARE(int(meters[16].level), 200);
    QCOMPARE(int(meters[17].level), 300);
    // Inputs without a record keep their old level; the mapping does not clear them.
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        QCOMPARE(int(meters[i].level), 1000 + i);
    // Only levels are written.
    for (int i = 0; i < 18; ++i) {
        QCOMPARE(meters[i].bar, nullptr);
        QCOMPARE(int(meters[i].hold), i);
        QCOMPARE(int(meters[i].spare), 7);
    }
}

// A guiless main suffices because nothing here needs a window system. The moc include below is
// required since the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStoreConversions)
#include "test_store_conversions.moc"
