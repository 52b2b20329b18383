/*
 * Turns the button clicks and knob drags of a mixer strip into calls on the data manager dm, and
 * keeps the EQ and compressor records of 16 channels. The records, the selected key and the drag
 * state are static or global, so all strips share them. Text keys such as "Track3_4" are looked up
 * in trackName and trackNum to find a 0-based record, whereas the knob setters take 1-based
 * channel numbers. While a pair is linked, edits are made on the odd channel's record and copied
 * to the even one. A drag must begin with its Pressed handler, which loads the starting position
 * that later moves change.
 */
#include "channelcontrol.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPixmap>

#include <iterator>

#include "datamanager.h"

namespace {

// Matches no entry of trackName, so with nothing selected both queries about the selected channel
// answer false.
const char kNone[] = "none";
// Answer of the pair-to-single conversions for a key that is not a pair; buttonRecordIndex()
// compares against it to tell the two kinds apart.
const char kNotStereo[] = "NotStereo";
const char kError[] = "Error";

const char kMonoSelected[] = ":Resource/track/Tessor_1-16_s.png";
const char kMonoPlain[] = ":Resource/track/Tessor_track.png";
const char kLinkSelected[] = ":Resource/track/Tessor_LINK_s.png";
const char kLinkPlain[] = ":Resource/track/Tessor_LINK.png";
const char kPanCentre[] = ":Resource/track/PAN.png";
const char kPanOff[] = ":Resource/track/PAN_c.png";

// Also the offset of the first pair name in trackName, so it is tied to the order of that table.
constexpr int kChannels = 16;
constexpr int kPairs = 8;

// Pan travel of the two channel kinds.
constexpr int kOddPanMin = 0;
constexpr int kOddPanMax = 40;
constexpr int kOddPanCentre = 20;
// The even range does not overlap the odd one, which lets calPanExchangeValue() tell the channel
// kind from the position alone.
constexpr int kEvenPanMin = 59;
constexpr int kEvenPanMax = 99;
constexpr int kEvenPanCentre = 79;

// The strip kind doubles as the index into trackParam; a kind without an entry there gives 0
// instead of a read outside the table.
int faderXOf(int kind)
{
    if (kind < 0 || kind >= int(std::size(trackParam)))
        return 0;
    return trackParam[kind].faderX;
}

int panCentreOf(int kind)
{
    if (kind < 0 || kind >= int(std::size(trackParam)))
        return 0;
    return trackParam[kind].panX;
}

// Record index of a strip button's key: pair strips must name a pair,
// every other strip a single channel. 255 when the key names no record.
unsigned char buttonRecordIndex(const QString &key, bool pairStrip)
{
    // "Track3_4" passes on a pair strip and yields record 2; on a single strip the same key is
    // refused with 255.
    const bool isPair = ChannelControl::exChangeToMonoOdd(key) != QLatin1String(kNotStereo);
    if (isPair != pairStrip)
        return 255;
    // An unknown key counts as a single above, so on a single strip it gets this far and is
    // rejected by the lookup, which leaves 255.
    unsigned char index = 255;
    ChannelControl::exchangeChannel(key, index);
    return index;
}

// A linked pair speaks through its odd channel; the even record only
// mirrors it, so it is never written on its own.
bool isMirroredEven(unsigned char index, bool linked)
{
    // Indexes are 0-based, so an odd index means an even channel: index 1 is channel 2.
    return linked && (index % 2) == 1;
}

// One message covers one band, so a change that concerns the whole equalizer needs four sends of
// the same record.
void sendEqBands(const EqParameter &record)
{
    for (int band = 0; band < 4; ++band)
        dm.sendEqParam(static_cast<BandType>(band), record);
}

// Copies one band's knob values and nothing else: eqOn, linked, lowCut and channel stay as they
// are, so callers set those themselves where needed. An unknown band copies nothing.
void copyEqBand(EqParameter &to, const EqParameter &from, int band)
{
    switch (band) {
    case 0:
        to.lowGain = from.lowGain;
        to.lowFreq = from.lowFreq;
        break;
    case 1:
        to.lowMidGain = from.lowMidGain;
        to.lowMidFreq = from.lowMidFreq;
        to.lowMidQ = from.lowMidQ;
        break;
    case 2:
        to.highMidGain = from.highMidGain;
        to.highMidFreq = from.highMidFreq;
        to.highMidQ = from.highMidQ;
        break;
    case 3:
        to.highGain = from.highGain;
        to.highFreq = from.highFreq;
        break;
    default:
        break;
    }
}

// Leaves compOn, linked and channel of the target alone; callers handle them.
void copyCompPositions(CompParameter &to, const CompParameter &from)
{
    to.threshold = from.threshold;
    to.ratio = from.ratio;
    to.gain = from.gain;
    to.attack = from.attack;
    to.release = from.release;
}

// Record of a 1-based channel that a knob setter may write, or null for a
// channel outside 1..16 and for the even channel of a linked pair.
EqParameter *eqRecordForSetter(unsigned char ch)
{
    if (ch < 1 || ch > kChannels)
        return nullptr;
    // Refers to the shared record itself, not a copy, so what the setter writes through the
    // returned pointer is stored at once.
    EqParameter &r = ChannelControl::sEqParam[ch - 1];
    return isMirroredEven(ch - 1, r.linked) ? nullptr : &r;
}

// Same rule as for the EQ, but judged by the linked flag of the compressor record.
CompParameter *compRecordForSetter(unsigned char ch)
{
    if (ch < 1 || ch > kChannels)
        return nullptr;
    CompParameter &r = ChannelControl::sCompParam[ch - 1];
    return isMirroredEven(ch - 1, r.linked) ? nullptr : &r;
}

// Common path of the EQ knob setters: write stores one field, and band names the group to send and
// to mirror. For channel 3 of a linked pair it writes record 2, copies that band to record 3 and
// sends each one whose EQ is on.
template <typename Write>
void setEqField(unsigned char ch, int band, Write write)
{
    EqParameter *r = eqRecordForSetter(ch);
    if (!r)
        return;
    // Records start zeroed, so the channel number is filled in before the record can be sent.
    r->channel = ch;
    write(*r);
    // With the EQ off the value is only stored; clicked_eq() sends all four bands when it is
    // switched on.
    if (r->eqOn)
        dm.sendEqParam(static_cast<BandType>(band), *r);
    if (r->linked) {
        // ch is odd here, so the partner ch + 1 is at most 16.
        EqParameter &p = ChannelControl::sEqParam[ch];
        // The number is derived from the odd record, for example 3 + 1 = 4. The cast is there
        // because the addition is done in int.
        p.channel = static_cast<unsigned char>(r->channel + 1);
        copyEqBand(p, *r, band);
        if (p.eqOn)
            dm.sendEqParam(static_cast<BandType>(band), p);
    }
}

// Works like setEqField(), except that the compressor has no bands: one message carries the
// record, and all five positions are mirrored, not just the changed one.
template <typename Write>
void setCompField(unsigned char ch, Write write)
{
    CompParameter *r = compRecordForSetter(ch);
    if (!r)
        return;
    r->channel = ch;
    write(*r);
    if (r->compOn)
        dm.sendCompParam(*r);
    if (r->linked) {
        // The 1-based odd channel is also the 0-based index of its partner: channel 5 is record 4,
        // and record 5 is channel 6.
        CompParameter &p = ChannelControl::sCompParam[ch];
        p.channel = static_cast<unsigned char>(r->channel + 1);
        copyCompPositions(p, *r);
        if (p.compOn)
            dm.sendCompParam(p);
    }
}

// An enum value may have been cast from any number, so it is checked before it indexes linkedCh or
// the records.
bool validPair(kLinkChParam pair)
{
    return static_cast<int>(pair) >= 0 && static_cast<int>(pair) < kPairs;
}

} // namespace

// The order is fixed: 16 single channels, then the 8 pairs. The key conversions find pair k at 16
// + k and its channels at 2k and 2k + 1.
const QString trackName[24] = {
    QStringLiteral("Track1"),     QStringLiteral("Track2"),     QStringLiteral("Track3"),
    QStringLiteral("Track4"),     QStringLiteral("Track5"),     QStringLiteral("Track6"),
    QStringLiteral("Track7"),     QStringLiteral("Track8"),     QStringLiteral("Track9"),
    QStringLiteral("Track10"),    QStringLiteral("Track11"),    QStringLiteral("Track12"),
    QStringLiteral("Track13"),    QStringLiteral("Track14"),    QStringLiteral("Track15"),
    QStringLiteral("Track16"),    QStringLiteral("Track1_2"),   QStringLiteral("Track3_4"),
    QStringLiteral("Track5_6"),   QStringLiteral("Track7_8"),   QStringLiteral("Track9_10"),
    QStringLiteral("Track11_12"), QStringLiteral("Track13_14"), QStringLiteral("Track15_16"),
};

// Runs parallel to trackName and gives each key its record; a pair gets the record of its odd
// channel. "Track5_6" is entry 18, which holds 4, the record of channel 5.
const unsigned char trackNum[24] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    0, 2, 4, 6, 8, 10, 12, 14,
};

// Pointer coordinate of the last press or move event, not only of the press, because drags are
// worked out step by step.
unsigned short ccPress_y = 0;
unsigned short ccPress_x = 0;
// Position of the knob in use, for faders and pans alike. Each press handler reloads it, since it
// may still hold the value of another strip.
unsigned short ccMovement = 0;

QString ChannelControl::selectedCh = QStringLiteral("none");
EqParameter ChannelControl::sEqParam[16] = {};
CompParameter ChannelControl::sCompParam[16] = {};
// Read by checkLinkedCh(), whereas the knob setters and strip buttons look at the linked flag
// inside the records. setLinkedCh() writes both.
bool ChannelControl::linkedCh[8] = {};

// The widget pointers start out null and the handlers test them before use, so a strip can do
// without some of these parts.
ChannelControl::ChannelControl(QWidget *parent)
    : QLabel(parent)
    , faderKnob(nullptr)
    , panKnob(nullptr)
    , panKnobLink(nullptr)
    , faderDisplay(nullptr)
    , panDisplay(nullptr)
    , panDisplayLink(nullptr)
    , trackType(kTrackOdd)
    , stripPlate(nullptr)
    , prevStripPlate(nullptr)
    , prevSelectButton(nullptr)
    , stereoSelected(false)
    , faderCalc(nullptr)
    , panCalc(nullptr)
{
}

ChannelControl::~ChannelControl() = default;

// ---- selection ------------------------------------------------------------

void ChannelControl::clicked_channel(bool on)
{
    if (on)
        setSelectedChannel();
    else
        clearSelectedChannel();
    // By this point selectedCh already holds the new selection, or "none" after a deselect.
    dm.notifyTrackSelect(monoTrack, on);
}

void ChannelControl::clicked_channel_st(bool on)
{
    if (on)
        setSelectedChannel_st();
    else
        clearSelectedChannel_st();
    dm.notifyTrackSelect(stereoTrack, on);
}

void ChannelControl::setSelectedChannel()
{
    const QPixmap selected(QString::fromLatin1(kMonoSelected));
    // stereoSelected still describes the previous selection here and picks the plain picture to
    // put back. It may therefore change only at the end.
    if (stereoSelected)
        clearSelectedChannel_st();
    else
        clearSelectedChannel();
    // Has to follow the clearing above, which resets the key to "none".
    selectedCh = monoTrack;
    if (stripPlate)
        stripPlate->setPixmap(selected);
    // Clearing has just emitted the Disable signal; Enable comes after it so that the filter
    // control ends up enabled.
    emit signal_setLowCutFilterEnable();
    emit signal_doCompressorRepaint();
    stereoSelected = false;
}

void ChannelControl::setSelectedChannel_st()
{
    const QPixmap selected(QString::fromLatin1(kLinkSelected));
    // As in setSelectedChannel(), the old selection is cleared by its own kind before the key and
    // the flag change.
    if (stereoSelected)
        clearSelectedChannel_st();
    else
        clearSelectedChannel();
    selectedCh = stereoTrack;
    if (stripPlate)
        stripPlate->setPixmap(selected);
    emit signal_setLowCutFilterEnable();
    stereoSelected = true;
}

void ChannelControl::clearSelection(const char *plainPicture)
{
    selectedCh = QString::fromLatin1(kNone);
    emit signal_setLowCutFilterDisable();
    // Without a previous plate there is no earlier strip to restore, and the button is left alone
    // as well.
    if (!prevStripPlate)
        return;
    prevStripPlate->setPixmap(QPixmap(QString::fromLatin1(plainPicture)));
    // setChecked() emits toggled() but not clicked(), so slots connected to clicked() do not run
    // again.
    if (prevSelectButton)
        prevSelectButton->setChecked(false);
}

void ChannelControl::clearSelectedChannel()
{
    clearSelection(kMonoPlain);
}

void ChannelControl::clearSelectedChannel_st()
{
    clearSelection(kLinkPlain);
}

// Drops the selection without making a new one; stereoSelected keeps its value until the next
// select.
void ChannelControl::initSelectedChannel()
{
    if (stereoSelected)
        clearSelectedChannel_st();
    else
        clearSelectedChannel();
}

// ---- strip buttons --------------------------------------------------------

QString ChannelControl::buttonKey() const
{
    return trackType == kTrackStereo ? stereoTrack : monoTrack;
}

void ChannelControl::clicked_phase(bool on)
{
    // The linked page's phase key only keeps the second button in step; the
    // unit gets the single-channel key.
    dm.notifyTrackPhase(monoTrack, on);
    dm.notifyTrackPhase(stereoTrack, on);
}

void ChannelControl::clicked_solo(bool on)
{
    dm.notifyTrackSolo(buttonKey(), on);
}

void ChannelControl::clicked_mute(bool on)
{
    // The master strip uses stereoTrack here, as in faderKey(); buttonKey() would return monoTrack
    // for it.
    const QString key = (trackType == kTrackStereo || trackType == kTrackMaster) ? stereoTrack : monoTrack;
    dm.notifyTrackMute(key, on);
}

void ChannelControl::clicked_eq(bool on)
{
    const QString key = buttonKey();
    const unsigned char index = buttonRecordIndex(key, trackType == kTrackStereo);
    // Also catches 255, so a key that does not fit the strip causes no notification, no send and
    // no repaint.
    if (index >= kChannels)
        return;
    dm.notifyTrackEq(key, on);

    EqParameter &r = sEqParam[index];
    // For the even channel of a linked pair dm has been notified, but the records stay untouched,
    // as they follow the odd channel.
    if (!isMirroredEven(index, r.linked)) {
        r.eqOn = on;
        // 255 in lowGain is the low-cut marker. setEqParamLowGain() may have replaced it since, so
        // it is restored before the band is sent.
        if (r.lowCut)
            r.lowGain = 255;
        sendEqBands(r);
        if (r.linked) {
            // A linked record that gets here has an even index, so index + 1 is at most 15.
            EqParameter &p = sEqParam[index + 1];
            p.eqOn = on;
            // The odd record's flag decides for both, because linking does not copy lowCut to the
            // even one.
            if (r.lowCut)
                p.lowGain = 255;
            sendEqBands(p);
        }
    }

    // The strip may be selected alone or as part of its pair; the curve is redrawn in either case,
    // but not for a strip that is not selected.
    if (selectedCh == monoTrack || selectedCh == stereoTrack)
        emit signal_doEqualizerRepaint();
}

void ChannelControl::clicked_comp(bool on)
{
    const QString key = buttonKey();
    const unsigned char index = buttonRecordIndex(key, trackType == kTrackStereo);
    if (index >= kChannels)
        return;
    dm.notifyTrackComp(key, on);

    CompParameter &r = sCompParam[index];
    if (!isMirroredEven(index, r.linked)) {
        r.compOn = on;
        // Sent for off as well as on, in a single message, where the EQ needs one for each band.
        dm.sendCompParam(r);
        if (r.linked) {
            CompParameter &p = sCompParam[index + 1];
            p.compOn = on;
            dm.sendCompParam(p);
        }
    }

    if (selectedCh == monoTrack || selectedCh == stereoTrack)
        emit signal_doCompressorRepaint();
}

void ChannelControl::clicked_lcf(bool on)
{
    const QString key = buttonKey();
    const unsigned char index = buttonRecordIndex(key, trackType == kTrackStereo);
    if (index >= kChannels)
        return;
    dm.notifyEqLowCutFilter(key, on);

    EqParameter &r = sEqParam[index];
    if (isMirroredEven(index, r.linked))
        return;
    r.lowCut = on;
    // The marker follows the button even while the EQ is off, so a later
    // EQ on never sends a low cut the button shows off. It reaches the unit
    // only while the EQ is on.
    const unsigned char lowGain = on ? 255 : 0;
    // Overwrites the stored gain in both directions: after switching off it is 0, not the value
    // held before switching on.
    r.lowGain = lowGain;
    // The partner is chosen by strip kind. A pair key yields an odd channel's record, at most 14,
    // so the next index stays in range.
    EqParameter *p = (trackType == kTrackStereo) ? &sEqParam[index + 1] : nullptr;
    if (p)
        p->lowGain = lowGain;
    if (r.eqOn) {
        dm.sendEqParam(kBandLow, r);
        if (p)
            dm.sendEqParam(kBandLow, *p);
    }
}

// ---- fader and pan drags --------------------------------------------------

QString ChannelControl::faderKey() const
{
    return (trackType == kTrackStereo || trackType == kTrackMaster) ? stereoTrack : monoTrack;
}

// Brings knob, display and dm in line with ccMovement, which the caller must have set. The display
// text is produced on the way and passed on to dm.
void ChannelControl::applyFaderPosition()
{
    if (faderKnob)
        faderCalc.setFaderPosition(faderKnob, faderXOf(trackType), ccMovement);
    // faderCalc is never shown, so it can stand in for a missing display.
    const QString text = faderCalc.setFaderValue(faderDisplay ? faderDisplay : &faderCalc, ccMovement);
    dm.notifyTrackFader(faderKey(), ccMovement, text);
}

void ChannelControl::faderKnob_Pressed(QMouseEvent *ev)
{
    ccPress_y = static_cast<unsigned short>(qRound(ev->screenPos().y()));
    // Starts from the position dm holds for this key, so the drag continues from there rather than
    // from the last knob used.
    ccMovement = dm.getTrackFaderPosition(faderKey());
}

void ChannelControl::faderKnob_Moved(QMouseEvent *ev)
{
    const unsigned short y = static_cast<unsigned short>(qRound(ev->screenPos().y()));
    faderCalc.calFaderPosition(&ccMovement, ccPress_y, y);
    // Steps add up from event to event.
    ccPress_y = y;
    applyFaderPosition();
}

void ChannelControl::faderKnob_DoubleClicked()
{
    // Takes the same path as a drag, so knob, text and dm all receive the new position.
    ccMovement = fader::kZeroDb;
    applyFaderPosition();
}

// Updates the knob and display of both pages where they exist. The caller supplies the text
// because the same string also goes to dm.
void ChannelControl::setPanKnobs(const QString &text)
{
    if (panKnob)
        panCalc.setPanPosition(panKnob, ccMovement, PanControl::kY);
    if (panKnobLink)
        panCalc.setPanPosition(panKnobLink, ccMovement, PanControl::kY);
    if (panDisplay)
        panCalc.setPanValue(panDisplay, text);
    if (panDisplayLink)
        panCalc.setPanValue(panDisplayLink, text);
}

void ChannelControl::panKnob_Pressed(QMouseEvent *ev)
{
    ccPress_x = static_cast<unsigned short>(qRound(ev->screenPos().x()));
    // Pan belongs to a single channel, so monoTrack is the key even when the linked page's knob is
    // dragged.
    ccMovement = dm.getTrackPanPosition(monoTrack, static_cast<kTrackType>(trackType));
}

void ChannelControl::panKnob_Moved(QMouseEvent *ev)
{
    const unsigned short x = static_cast<unsigned short>(qRound(ev->screenPos().x()));
    panCalc.calPanPosition(&ccMovement, ccPress_x, x);
    if (trackType == kTrackOdd) {
        if (ccMovement > kOddPanMax)
            ccMovement = kOddPanMax;
    } else if (trackType == kTrackEven) {
        // Keeps an even channel in its own range: a movement of 103 becomes 99, shown as "R20",
        // instead of leaving the range and reading "Error".
        if (ccMovement > kEvenPanMax)
            ccMovement = kEvenPanMax;
        if (ccMovement < kEvenPanMin)
            ccMovement = kEvenPanMin;
    }
    // Follows the pointer even when the movement was clamped, so travel beyond a limit is not
    // carried into the next event.
    ccPress_x = x;

    const QString text = calPanExchangeValue(static_cast<short>(ccMovement));
    setPanKnobs(text);
    dm.notifyTrackPan(monoTrack, ccMovement, text);

    // The centre picture appears only at the exact centre from the table; a single step to either
    // side switches to the other picture.
    const QPixmap picture(QString::fromLatin1(ccMovement == panCentreOf(trackType) ? kPanCentre : kPanOff));
    if (panKnob)
        panKnob->setPixmap(picture);
    if (panKnobLink)
        panKnobLink->setPixmap(picture);
}

void ChannelControl::panKnob_DoubleClicked()
{
    // Each kind has its own centre, so the value depends on trackType; no comparison is needed to
    // choose the picture below.
    ccMovement = static_cast<unsigned short>(panCentreOf(trackType));
    const QString text = calPanExchangeValue(static_cast<short>(ccMovement));
    setPanKnobs(text);
    dm.notifyTrackPan(monoTrack, ccMovement, text);

    const QPixmap picture(QString::fromLatin1(kPanCentre));
    if (panKnob)
        panKnob->setPixmap(picture);
    if (panKnobLink)
        panKnobLink->setPixmap(picture);
}

QString ChannelControl::calPanExchangeValue(short position)
{
    // Signed offset from the centre of whichever range holds the position: 15 gives -5 and "L5",
    // 79 gives 0 and "C", 99 gives 20 and "R20". Positions between the ranges, such as 45, give
    // "Error".
    int k;
    if (position >= kOddPanMin && position <= kOddPanMax)
        k = position - kOddPanCentre;
    else if (position >= kEvenPanMin && position <= kEvenPanMax)
        k = position - kEvenPanCentre;
    else
        return QString::fromLatin1(kError);

    if (k < 0)
        return QLatin1Char('L') + QString::number(-k);
    if (k == 0)
        return QStringLiteral("C");
    return QLatin1Char('R') + QString::number(k);
}

// ---- key conversions ------------------------------------------------------

void ChannelControl::exchangeChannel(QString key, unsigned char &index)
{
    // Set before the search so that an unknown key, "none" included, reports 255 and not whatever
    // the caller had in the variable.
    index = 255;
    for (int i = 0; i < 24; ++i) {
        if (key == trackName[i]) {
            index = trackNum[i];
            return;
        }
    }
}

unsigned char ChannelControl::exChangeToChParam(QString key)
{
    unsigned char index = 255;
    exchangeChannel(key, index);
    // "Track7_8" has record 6 and so gives channel 7. 255 is passed through unchanged, as adding 1
    // would wrap it to 0.
    return index == 255 ? 255 : static_cast<unsigned char>(index + 1);
}

// For "Track11_12" k is 5, and entry 10 is "Track11". Single-channel keys are not converted but
// answered with "NotStereo".
QString ChannelControl::exChangeToMonoOdd(QString key)
{
    for (int k = 0; k < kPairs; ++k) {
        if (key == trackName[kChannels + k])
            return trackName[2 * k];
    }
    return QString::fromLatin1(kNotStereo);
}

QString ChannelControl::exChangeToMonoEven(QString key)
{
    for (int k = 0; k < kPairs; ++k) {
        // The even partner sits one entry after the odd one: "Track11_12" leads to entry 11,
        // "Track12".
        if (key == trackName[kChannels + k])
            return trackName[2 * k + 1];
    }
    return QString::fromLatin1(kNotStereo);
}

// ---- records --------------------------------------------------------------

void ChannelControl::setEqParam(unsigned char index, EqParameter param)
{
    if (index >= kChannels)
        return;
    // Reduces the flags to 0 or 1 before the record is stored. Nothing is sent to the unit from
    // here.
    param.eqOn = param.eqOn != 0;
    param.linked = param.linked != 0;
    param.lowCut = param.lowCut != 0;
    sEqParam[index] = param;
}

// Stores a whole compressor record without sending it; an index above 15 is ignored.
void ChannelControl::setCompParam(unsigned char index, CompParameter param)
{
    if (index >= kChannels)
        return;
    param.compOn = param.compOn != 0;
    param.linked = param.linked != 0;
    sCompParam[index] = param;
}

// The EQ setters differ only in the field and the band number. That number must be the
// copyEqBand() group containing the field, or a linked partner would miss the change.
void ChannelControl::setEqParamLowGain(unsigned char ch, unsigned char value)
{
    setEqField(ch, 0, [value](EqParameter &r) { r.lowGain = value; });
}

void ChannelControl::setEqParamLowFreq(unsigned char ch, unsigned char value)
{
    setEqField(ch, 0, [value](EqParameter &r) { r.lowFreq = value; });
}

void ChannelControl::setEqParamLowMidGain(unsigned char ch, unsigned char value)
{
    setEqField(ch, 1, [value](EqParameter &r) { r.lowMidGain = value; });
}

void ChannelControl::setEqParamLowMidFreq(unsigned char ch, unsigned char value)
{
    setEqField(ch, 1, [value](EqParameter &r) { r.lowMidFreq = value; });
}

void ChannelControl::setEqParamLowMidQ(unsigned char ch, unsigned char value)
{
    setEqField(ch, 1, [value](EqParameter &r) { r.lowMidQ = value; });
}

void ChannelControl::setEqParamHighMidGain(unsigned char ch, unsigned char value)
{
    setEqField(ch, 2, [value](EqParameter &r) { r.highMidGain = value; });
}

void ChannelControl::setEqParamHighMidFreq(unsigned char ch, unsigned char value)
{
    setEqField(ch, 2, [value](EqParameter &r) { r.highMidFreq = value; });
}

void ChannelControl::setEqParamHighMidQ(unsigned char ch, unsigned char value)
{
    setEqField(ch, 2, [value](EqParameter &r) { r.highMidQ = value; });
}

void ChannelControl::setEqParamHighGain(unsigned char ch, unsigned char value)
{
    setEqField(ch, 3, [value](EqParameter &r) { r.highGain = value; });
}

void ChannelControl::setEqParamHighFreq(unsigned char ch, unsigned char value)
{
    setEqField(ch, 3, [value](EqParameter &r) { r.highFreq = value; });
}

// The compressor setters need no band number, since setCompField() sends and mirrors the record as
// a whole.
void ChannelControl::setCompParamThreshold(unsigned char ch, unsigned char value)
{
    setCompField(ch, [value](CompParameter &r) { r.threshold = value; });
}

void ChannelControl::setCompParamRatio(unsigned char ch, unsigned char value)
{
    setCompField(ch, [value](CompParameter &r) { r.ratio = value; });
}

void ChannelControl::setCompParamGain(unsigned char ch, unsigned char value)
{
    setCompField(ch, [value](CompParameter &r) { r.gain = value; });
}

void ChannelControl::setCompParamAttack(unsigned char ch, unsigned char value)
{
    setCompField(ch, [value](CompParameter &r) { r.attack = value; });
}

void ChannelControl::setCompParamRelease(unsigned char ch, unsigned char value)
{
    setCompField(ch, [value](CompParameter &r) { r.release = value; });
}

void ChannelControl::setLinkedCh(kLinkChParam pair, bool on)
{
    if (!validPair(pair))
        return;
    // Pair 2, for example, covers records 4 and 5, which are channels 5 and 6.
    const int k = static_cast<int>(pair);
    linkedCh[k] = on;
    EqParameter &eo = sEqParam[2 * k];
    EqParameter &ee = sEqParam[2 * k + 1];
    CompParameter &co = sCompParam[2 * k];
    CompParameter &ce = sCompParam[2 * k + 1];
    // Both records of the pair carry the flag: the odd one to mirror its edits, the even one to
    // refuse edits of its own.
    eo.linked = on;
    ee.linked = on;
    co.linked = on;
    ce.linked = on;
    // Unlinking changes flags only; the even channel keeps the values it took over while linked.
    if (!on)
        return;
    // The even channel takes the odd one's settings; its own low-cut flag
    // and channel number stay.
    ee.eqOn = eo.eqOn;
    // The low band includes lowGain, so a low-cut marker of 255 on the odd channel is copied along
    // with it.
    for (int band = 0; band < 4; ++band)
        copyEqBand(ee, eo, band);
    ce.compOn = co.compOn;
    copyCompPositions(ce, co);
}

bool ChannelControl::checkLinkedCh(kLinkChParam pair)
{
    // The range test comes first, so a pair outside 0..7 answers false without reading the array.
    return validPair(pair) && linkedCh[static_cast<int>(pair)];
}

// A selected pair is answered from its odd channel: "Track3_4" reads record 2.
bool ChannelControl::queryIsSelectedChEqOn()
{
    for (int i = 0; i < 24; ++i) {
        if (selectedCh == trackName[i])
            return sEqParam[trackNum[i]].eqOn;
    }
    return false;
}

// Same lookup in the compressor records; no selection counts as off.
bool ChannelControl::queryIsSelectedChCompOn()
{
    for (int i = 0; i < 24; ++i) {
        if (selectedCh == trackName[i])
            return sCompParam[trackNum[i]].compOn;
    }
    return false;
}
