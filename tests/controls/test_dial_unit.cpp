// Dial knobs against the simulated unit: a knob step reaches the unit
// through the channel's record while that channel's EQ or compressor is on,
// for both channels of a linked pair, and never while it is off.
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "channelcontrol.h"
#include "datamanager.h"
#include "dialcontrol.h"
#include "testtiming.h"
#include "unitsim.h"

// The unit must exist before the store's proxy starts looking for it.
static unitsim::Testbed testbed(1);
DataManager dm;

namespace {

unitsim::Channel input(int number)
{
    return testbed.unit(0).mixer().input(number);
}

QMouseEvent mouseAt(QEvent::Type type, int y)
{
    return QMouseEvent(type, QPointF(9, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

// Knob positions the records start from: every gain at 0 dB, the
// frequencies and Q at their defaults.
EqParameter eqRecord(int channel, bool on)
{
    EqParameter e{};
    e.eqOn = on;
    e.channel = static_cast<uint8_t>(channel);
    e.lowGain = e.lowMidGain = e.highMidGain = e.highGain = 61;
    e.lowFreq = 20;
    e.lowMidFreq = 28;
    e.highMidFreq = 54;
    e.highFreq = 60;
    e.lowMidQ = e.highMidQ = 36;
    return e;
}

CompParameter compRecord(int channel, bool on)
{
    CompParameter c{};
    c.compOn = on;
    c.channel = static_cast<uint8_t>(channel);
    c.threshold = 127;
    return c;
}

} // namespace

class TestDialUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eqStepSentOnlyWhileOn();
    void linkedPairCompressorReachesBoth();
    void gainDoubleClickSendsZeroDb();

private:
    void drag(void (DialControl::*press)(QMouseEvent *), void (DialControl::*rotate)(QMouseEvent *),
              int dy);

    QTemporaryDir settingsDir;
    DialControl controller;
    DialControl knob;
    QLabel display;
};

void TestDialUnit::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QTRY_VERIFY_WITH_TIMEOUT(dm.queryExistDevice(), 10000);
    controller.knobLabel = &knob;
    controller.displayLabel = &display;
}

void TestDialUnit::init()
{
    for (int k = 0; k < 8; ++k)
        ChannelControl::setLinkedCh(static_cast<kLinkChParam>(k), false);
    for (int ch = 1; ch <= 16; ++ch) {
        ChannelControl::setEqParam(static_cast<unsigned char>(ch - 1), eqRecord(ch, false));
        ChannelControl::setCompParam(static_cast<unsigned char>(ch - 1), compRecord(ch, false));
    }
    // Every value counts as new again.
    dm.initializeParameterForMoxDevice();
}

void TestDialUnit::drag(void (DialControl::*press)(QMouseEvent *),
                        void (DialControl::*rotate)(QMouseEvent *), int dy)
{
    QMouseEvent down = mouseAt(QEvent::MouseButtonPress, 50);
    (controller.*press)(&down);
    QMouseEvent moved = mouseAt(QEvent::MouseMove, 50 - dy);
    (controller.*rotate)(&moved);
}

void TestDialUnit::eqStepSentOnlyWhileOn()
{
    ChannelControl::setEqParam(2, eqRecord(3, true));
    const int offBefore = input(4).commands;

    // Channel 4's EQ is off: its record changes, the unit hears nothing.
    ChannelControl::selectedCh = QStringLiteral("Track4");
    drag(&DialControl::pressLowMidFreqKnob, &DialControl::rotateLowMidFreqKnob, 24);
    QCOMPARE(int(ChannelControl::sEqParam[3].lowMidFreq), 52);

    // Channel 3's EQ is on: low-mid band, frequency step 52 / 2.
    ChannelControl::selectedCh = QStringLiteral("Track3");
    drag(&DialControl::pressLowMidFreqKnob, &DialControl::rotateLowMidFreqKnob, 24);
    QTRY_COMPARE(input(3).eq[1].freq, 26);
    QCOMPARE(input(3).eq[1].gain, 12);
    QCOMPARE(input(3).eq[1].q, 2);
    QCOMPARE(input(3).eq[1].on, 1);
    // Sent after channel 4's step, so anything for channel 4 would be in.
    QCOMPARE(input(4).commands, offBefore);
}

void TestDialUnit::linkedPairCompressorReachesBoth()
{
    ChannelControl::setCompParam(4, compRecord(5, true));
    ChannelControl::setCompParam(5, compRecord(6, true));
    ChannelControl::setLinkedCh(kLinkCh5_6, true);
    ChannelControl::selectedCh = QStringLiteral("Track5_6");

    dm.saveSetting(QStringLiteral("Track5_6"), QStringLiteral("CompThresholdPos"), 40);
    drag(&DialControl::pressCompThresholdKnob, &DialControl::rotateCompThresholdKnob, 22);
    // Position 62: "-16".
    QCOMPARE(display.text(), QStringLiteral("-16"));
    // The unit takes the threshold as a signed byte.
    QTRY_COMPARE(int(static_cast<signed char>(input(5).comp.threshold)), -16);
    QTRY_COMPARE(int(static_cast<signed char>(input(6).comp.threshold)), -16);
    QCOMPARE(input(5).comp.link, 2);
    QCOMPARE(input(6).comp.link, 3);
}

void TestDialUnit::gainDoubleClickSendsZeroDb()
{
    ChannelControl::setEqParam(7, eqRecord(8, true));
    ChannelControl::selectedCh = QStringLiteral("Track8");
    drag(&DialControl::pressHighGainKnob, &DialControl::rotateHighGainKnob, 30);
    QTRY_COMPARE(input(8).eq[3].gain, 18); // position 91: +6 dB
    controller.doubleClickHighGainKnob();
    QTRY_COMPARE(input(8).eq[3].gain, 12);
    QCOMPARE(int(ChannelControl::sEqParam[7].highGain), 63);
}

QTEST_MAIN(TestDialUnit)
#include "test_dial_unit.moc"
