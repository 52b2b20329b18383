// Handlers of the channel strips, the software solo, the stereo link, the
// EQ and compressor editor and the output page. Every strip handler writes
// the controller's context for the strip it serves and then calls one
// controller operation; nothing here talks to the unit directly.

#include "mainwindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "datamanager.h"
#include "drawcompressor.h"
#include "draweq.h"
#include "fader.h"
#include "lineout.h"
#include "pancontrol.h"
#include "ui_mainwindow.h"

namespace {

// Value of ChannelControl::selectedCh while no strip is selected. The editor handlers return early
// on it, and getSelectedCh turns it into null pointers.
const QString kNone = QStringLiteral("none");

} // namespace

// Looks up the widgets of both strip sets by object name and fills the editor's knob table. It has
// to run after the UI is built and before any strip or editor handler, because they use these
// pointers without testing them.
void MainWindow::findStripWidgets()
{
    // The lambda takes the widget class from the field's own pointer type, so a name whose widget
    // has another class is not found either. The assertion stops a debug build at the missing
    // name; with assertions compiled out the field stays null.
    auto w = [this](auto *&field, const QString &name) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
        field = findChild<T *>(name);
        Q_ASSERT_X(field, "findStripWidgets", qPrintable(name));
    };
    // Channels count from 1 here, as in the object names: channel 3 gets "pB_Solo3". The arrays
    // behind them count from 0.
    for (int ch = 1; ch <= 16; ++ch) {
        const QString n = QString::number(ch);
        MonoStrip &s = monoStrip(ch);
        w(s.plate, "mono" + n);
        w(s.select, "pB_Analog" + n);
        w(s.phase, "pB_Phase" + n);
        w(s.eq, "pB_EQ" + n);
        w(s.comp, "pB_Comp" + n);
        w(s.solo, "pB_Solo" + n);
        w(s.mute, "pB_Mute" + n);
        w(s.faderKnob, "label_faderKnob" + n);
        w(s.faderDisplay, "label_faderDisplay" + n);
        w(s.panKnob, "label_panKnob" + n);
        w(s.panDisplay, "label_panDisplay" + n);
        w(s.name, "lineEdit_ch" + n);
    }
    // Pairs count from 0 and their names join both channel numbers: k = 0 gives "1_2" and k = 7
    // gives "15_16".
    for (int k = 0; k < 8; ++k) {
        const QString n = QString::number(2 * k + 1) + "_" + QString::number(2 * k + 2);
        PairStrip &p = pair[k];
        w(p.stack, "sW_channel" + n);
        w(p.plate, "st" + n);
        w(p.select, "pB_Analog" + n);
        w(p.eq, "pB_EQ" + n);
        w(p.comp, "pB_Comp" + n);
        w(p.solo, "pB_Solo" + n);
        w(p.mute, "pB_Mute" + n);
        w(p.phaseL, "pB_Phase" + n + "_L");
        w(p.phaseR, "pB_Phase" + n + "_R");
        w(p.faderKnob, "label_faderKnob" + n);
        w(p.faderDisplay, "label_faderDisplay" + n);
        w(p.panL, "label_panKnob" + n + "_L");
        w(p.panR, "label_panKnob" + n + "_R");
        w(p.panDisplayL, "label_panDisplay" + n + "_L");
        w(p.panDisplayR, "label_panDisplay" + n + "_R");
    }

    QWidget *eqGraph = ui->label_Equalizer;
    QWidget *compGraph = ui->label_Compressor;
    // One row per editor knob: knob, display, dial, then the press, rotate, double-click, load and
    // update operations, and last the graph to redraw. The rows must stand in the order of the
    // EditorKnob values, since editorKnob() picks a row by index. A null double-click means the
    // knob has no such action, and a null graph means that moving it redraws nothing.
    const EditorKnobInfo knobs[KnobCount] = {
        {ui->label_ThresholdKnob, ui->label_ThresholdDisp, &compDial,
         &DialControl::pressCompThresholdKnob, &DialControl::rotateCompThresholdKnob, nullptr,
         &DialControl::loadCompThreshold, &DialControl::updateCompThreshold, compGraph},
        {ui->label_RatioKnob, ui->label_RatioDisp, &compDial,
         &DialControl::pressCompRatioKnob, &DialControl::rotateCompRatioKnob, nullptr,
         &DialControl::loadCompRatio, &DialControl::updateCompRatio, compGraph},
        {ui->label_GainKnob, ui->label_GainDisp, &compDial,
         &DialControl::pressCompGainKnob, &DialControl::rotateCompGainKnob, nullptr,
         &DialControl::loadCompGain, &DialControl::updateCompGain, nullptr},
        {ui->label_AttackKnob, ui->label_AttackDisp, &compDial,
         &DialControl::pressCompAttackKnob, &DialControl::rotateCompAttackKnob, nullptr,
         &DialControl::loadCompAttack, &DialControl::updateCompAttack, nullptr},
        {ui->label_ReleaseKnob, ui->label_ReleaseDisp, &compDial,
         &DialControl::pressCompReleaseKnob, &DialControl::rotateCompReleaseKnob, nullptr,
         &DialControl::loadCompRelease, &DialControl::updateCompRelease, nullptr},
        {ui->label_HighGainKnob, ui->label_HighGainDisp, &eqDial,
         &DialControl::pressHighGainKnob, &DialControl::rotateHighGainKnob,
         &DialControl::doubleClickHighGainKnob, &DialControl::loadEqHighGain,
         &DialControl::updateEqHighGain, eqGraph},
        {ui->label_HighMidGainKnob, ui->label_HighMidGainDisp, &eqDial,
         &DialControl::pressHighMidGainKnob, &DialControl::rotateHighMidGainKnob,
         &DialControl::doubleClickHighMidGainKnob, &DialControl::loadEqHighMidGain,
         &DialControl::updateEqHighMidGain, eqGraph},
        {ui->label_LowMidGainKnob, ui->label_LowMidGainDisp, &eqDial,
         &DialControl::pressLowMidGainKnob, &DialControl::rotateLowMidGainKnob,
         &DialControl::doubleClickLowMidGainKnob, &DialControl::loadEqLowMidGain,
         &DialControl::updateEqLowMidGain, eqGraph},
        {ui->label_LowGainKnob, ui->label_LowGainDisp, &eqDial,
         &DialControl::pressLowGainKnob, &DialControl::rotateLowGainKnob,
         &DialControl::doubleClickLowGainKnob, &DialControl::loadEqLowGain,
         &DialControl::updateEqLowGain, eqGraph},
        {ui->label_HighFreqKnob, ui->label_HighFreqDisp, &eqDial,
         &DialControl::pressHighFreqKnob, &DialControl::rotateHighFreqKnob, nullptr,
         &DialControl::loadEqHighFreq, &DialControl::updateEqHighFreq, eqGraph},
        {ui->label_HighMidFreqKnob, ui->label_HighMidFreqDisp, &eqDial,
         &DialControl::pressHighMidFreqKnob, &DialControl::rotateHighMidFreqKnob, nullptr,
         &DialControl::loadEqHighMidFreq, &DialControl::updateEqHighMidFreq, eqGraph},
        {ui->label_LowMidFreqKnob, ui->label_LowMidFreqDisp, &eqDial,
         &DialControl::pressLowMidFreqKnob, &DialControl::rotateLowMidFreqKnob, nullptr,
         &DialControl::loadEqLowMidFreq, &DialControl::updateEqLowMidFreq, eqGraph},
        {ui->label_LowFreqKnob, ui->label_LowFreqDisp, &eqDial,
         &DialControl::pressLowFreqKnob, &DialControl::rotateLowFreqKnob, nullptr,
         &DialControl::loadEqLowFreq, &DialControl::updateEqLowFreq, eqGraph},
        {ui->label_HighMidQKnob, ui->label_HighMidQDisp, &eqDial,
         &DialControl::pressHighMidQKnob, &DialControl::rotateHighMidQKnob, nullptr,
         &DialControl::loadEqHighMidQ, &DialControl::updateEqHighMidQ, eqGraph},
        {ui->label_LowMidQKnob, ui->label_LowMidQDisp, &eqDial,
         &DialControl::pressLowMidQKnob, &DialControl::rotateLowMidQKnob, nullptr,
         &DialControl::loadEqLowMidQ, &DialControl::updateEqLowMidQ, eqGraph},
    };
    std::copy(std::begin(knobs), std::end(knobs), std::begin(editor));
}

// The visible page of the pair's stack is itself the link state. While linkPair() or unlinkPair()
// runs, this still gives the old state, because both switch the page last.
bool MainWindow::pairLinked(int k) const
{
    return pair[k].stack->currentIndex() == kLinkedPage;
}

// The value text the store expects for what a fader display shows: the
// text up to its first blank, and minus infinity with its trailing blank.
QString MainWindow::faderValueText(const QLabel *display)
{
    const QString first = display->text().section(' ', 0, 0);
    if (first == "infinity")
        return QStringLiteral("infinity ");
    return first;
}

// ---------------------------------------------------------------- faders

void MainWindow::faderGesture(FaderAction action, QMouseEvent *ev)
{
    switch (action) {
    case FaderPress: controller.faderKnob_Pressed(ev); break;
    case FaderMove: controller.faderKnob_Moved(ev); break;
    case FaderDoubleClick: controller.faderKnob_DoubleClicked(); break;
    }
}

// Every step of a gesture writes the strip's key again, not only the press:
// a reload from the 100 ms tick (the unit found again) may run between the
// press and the moves and leave another strip's key in the context.
void MainWindow::faderMono(int ch, FaderAction action, QMouseEvent *ev)
{
    MonoStrip &s = monoStrip(ch);
    controller.trackType = (ch % 2) ? kTrackOdd : kTrackEven;
    controller.monoTrack = monoKey(ch);
    // The knob and its display are handed over for moves and double-clicks only; a press leaves
    // the controller's two pointers as they were.
    if (action != FaderPress) {
        controller.faderKnob = s.faderKnob;
        controller.faderDisplay = s.faderDisplay;
    }
    faderGesture(action, ev);
}

// Same scheme as faderMono(), but a linked strip is addressed through stereoTrack with the stereo
// type, so monoTrack keeps its old value.
void MainWindow::faderPair(int k, FaderAction action, QMouseEvent *ev)
{
    controller.trackType = kTrackStereo;
    controller.stereoTrack = pairKey(k);
    if (action != FaderPress) {
        controller.faderKnob = pair[k].faderKnob;
        controller.faderDisplay = pair[k].faderDisplay;
    }
    faderGesture(action, ev);
}

// The master strip has no number; it is addressed by the fixed key "Master" in stereoTrack.
void MainWindow::faderMaster(FaderAction action, QMouseEvent *ev)
{
    controller.trackType = kTrackMaster;
    controller.stereoTrack = "Master";
    if (action != FaderPress) {
        controller.faderKnob = ui->label_masterFaderKnob;
        controller.faderDisplay = ui->label_masterFaderDisplay;
    }
    faderGesture(action, ev);
}

// ---------------------------------------------------------------- pan

// Each channel has a pan knob on its mono strip and one on the linked strip;
// both always move together and address the channel itself.
void MainWindow::panKnob(int ch, bool linkedPage, PanAction action, QMouseEvent *ev)
{
    MonoStrip &s = monoStrip(ch);
    // Channels 5 and 6 both give index 2, the pair 5_6; the odd channel is its left side and the
    // even one its right side.
    PairStrip &p = pair[(ch - 1) / 2];
    const bool odd = ch % 2;
    PanControl *linkedKnob = odd ? p.panL : p.panR;
    QLabel *linkedDisplay = odd ? p.panDisplayL : p.panDisplayR;
    // Only the display on the page being used is shown at the press and hidden at the release. A
    // move or double-click hands the controller both displays, so the hidden page is kept up to
    // date as well.
    QLabel *shown = linkedPage ? linkedDisplay : s.panDisplay;
    const int kind = odd ? kTrackOdd : kTrackEven;

    switch (action) {
    case PanPress:
        shown->show();
        controller.trackType = kind;
        controller.monoTrack = monoKey(ch);
        controller.panKnob_Pressed(ev);
        return;
    // A release only hides the display; the controller is not told and its context stays as the
    // last step left it.
    case PanRelease:
        shown->hide();
        return;
    case PanMove:
    case PanDoubleClick:
        // The key again, as for the faders.
        controller.trackType = kind;
        controller.monoTrack = monoKey(ch);
        controller.panKnob = s.panKnob;
        controller.panKnobLink = linkedKnob;
        controller.panDisplay = s.panDisplay;
        controller.panDisplayLink = linkedDisplay;
        if (action == PanMove)
            controller.panKnob_Moved(ev);
        else
            controller.panKnob_DoubleClicked();
        return;
    }
}

// ---------------------------------------------------------------- select

void MainWindow::selectMono(int ch)
{
    MonoStrip &s = monoStrip(ch);
    controller.monoTrack = monoKey(ch);
    controller.stripPlate = s.plate;
    // Must come before the controller handles the click: it notes the plate and button of the
    // strip that selectedCh names up to now, so that the controller has them as the previous
    // strip.
    getSelectedCh();
    // The controller goes first and the editor is loaded afterwards, because the low-cut part of
    // the load looks at selectedCh again and does nothing while that is "none".
    controller.clicked_channel(s.select->isChecked());
    if (s.select->isChecked())
        loadEqCompParam(monoKey(ch));
    ui->label_Compressor->repaint();
    ui->label_Equalizer->repaint();
}

// Linked counterpart of selectMono() with the same order of steps; linkPair() calls it once the
// pair's values have been stored.
void MainWindow::selectPair(int k)
{
    PairStrip &p = pair[k];
    controller.stereoTrack = pairKey(k);
    controller.stripPlate = p.plate;
    getSelectedCh();
    controller.clicked_channel_st(p.select->isChecked());
    if (p.select->isChecked())
        loadEqCompParam(pairKey(k));
    ui->label_Compressor->repaint();
    ui->label_Equalizer->repaint();
}

// ---------------------------------------------------------------- phase, solo, mute

void MainWindow::phase(int ch, bool linkedPage)
{
    MonoStrip &s = monoStrip(ch);
    PairStrip &p = pair[(ch - 1) / 2];
    const bool odd = ch % 2;
    QPushButton *linked = odd ? p.phaseL : p.phaseR;
    QPushButton *clicked = linkedPage ? linked : s.phase;
    QPushButton *twin = linkedPage ? s.phase : linked;
    const bool on = clicked->isChecked();

    controller.monoTrack = monoKey(ch);
    // Here the controller gets both keys at once: the channel's own key and the pair's key with a
    // side suffix. For channel 4 that is pair index 1 with "_R".
    controller.stereoTrack = pairKey((ch - 1) / 2) + (odd ? "_L" : "_R");
    controller.clicked_phase(on);
    // setChecked() does not emit clicked(), so aligning the twin does not run a click handler a
    // second time.
    twin->setChecked(on);
}

// The type and key written here stay in force through doSolo(), whose own solo and mute calls rely
// on them to reach this strip.
void MainWindow::soloMono(int ch)
{
    MonoStrip &s = monoStrip(ch);
    controller.trackType = (ch % 2) ? kTrackOdd : kTrackEven;
    controller.monoTrack = monoKey(ch);
    controller.clicked_solo(s.solo->isChecked());
    // Solo tracks count from 0, with the channels first and the pairs from kMuteTrackPair1_2 on.
    // Channel 1 is track 0, and pair k is kMuteTrackPair1_2 + k.
    doSolo(s.solo->isChecked(), kMuteTrack(ch - 1), s.mute);
}

void MainWindow::soloPair(int k)
{
    PairStrip &p = pair[k];
    controller.trackType = kTrackStereo;
    controller.stereoTrack = pairKey(k);
    controller.clicked_solo(p.solo->isChecked());
    doSolo(p.solo->isChecked(), kMuteTrack(kMuteTrackPair1_2 + k), p.mute);
}

// Sends the state the mute button already shows; linkPair() and unlinkPair() therefore set the
// button and then call this.
void MainWindow::muteMono(int ch)
{
    controller.trackType = (ch % 2) ? kTrackOdd : kTrackEven;
    controller.monoTrack = monoKey(ch);
    controller.clicked_mute(monoStrip(ch).mute->isChecked());
}

void MainWindow::mutePair(int k)
{
    controller.trackType = kTrackStereo;
    controller.stereoTrack = pairKey(k);
    controller.clicked_mute(pair[k].mute->isChecked());
}

void MainWindow::muteMaster()
{
    controller.trackType = kTrackMaster;
    controller.stereoTrack = "Master";
    controller.clicked_mute(ui->pB_masterMute->isChecked());
}

// ---------------------------------------------------------------- software solo

QPushButton *MainWindow::soloButton(int track)
{
    return track < kMuteTrackPair1_2 ? mono[track].solo : pair[track - kMuteTrackPair1_2].solo;
}

QPushButton *MainWindow::muteButton(int track)
{
    return track < kMuteTrackPair1_2 ? mono[track].mute : pair[track - kMuteTrackPair1_2].mute;
}

// Tells whether a strip other than the given one is soloed. The strip itself is left out because
// its button has already changed when doSolo() asks, so the answer separates the first solo from
// later ones and the last release from earlier ones.
bool MainWindow::checkSoloStatus(kMuteTrack track)
{
    for (int t = 0; t < kMuteTrackCount; ++t) {
        if (t != track && soloButton(t)->isChecked())
            return true;
    }
    return false;
}

// Takes the snapshot of mutes that is restored when the last solo ends. It must be taken before
// setMuteButton() imposes its mutes, or those would be mistaken for the user's own.
void MainWindow::setMuteStatus()
{
    for (int i = 0; i < 16; ++i)
        muteStatus[i] = mono[i].mute->isChecked();
    for (int k = 0; k < 8; ++k) {
        // For a linked pair the pair's button counts and overrides what was just read from its two
        // channels. The entry of an unlinked pair is not written and keeps its earlier value.
        if (pairLinked(k)) {
            const bool v = pair[k].mute->isChecked();
            muteStatus[kMuteTrackPair1_2 + k] = v;
            muteStatus[2 * k] = v;
            muteStatus[2 * k + 1] = v;
        }
    }
}

// Mutes the strips other than the soloed one, on the controller and on their buttons. Strips muted
// in the snapshot are skipped, since they are muted already.
void MainWindow::setMuteButton(kMuteTrack track)
{
    // The loops below redirect the context to other strips. It is put back at the end because
    // doSolo() goes on to send solo and mute for the strip that its caller had addressed.
    const int savedType = controller.trackType;
    const QString savedMono = controller.monoTrack;
    const QString savedStereo = controller.stereoTrack;

    for (int i = 0; i < 16; ++i) {
        // The last test spares both channels of a soloed pair: with pair 3_4 as the track (k = 1),
        // i = 2 and i = 3 are left alone, otherwise the pair's own inputs would be muted.
        if (i == track || muteStatus[i] || track == kMuteTrackPair1_2 + i / 2)
            continue;
        // The index counts from 0, so an even i is an odd channel: i = 0 is channel 1.
        controller.trackType = (i % 2 == 0) ? kTrackOdd : kTrackEven;
        controller.monoTrack = monoKey(i + 1);
        controller.clicked_mute(true);
        mono[i].mute->setChecked(true);
    }
    for (int k = 0; k < 8; ++k) {
        const int t = kMuteTrackPair1_2 + k;
        if (t == track || muteStatus[t])
            continue;
        controller.trackType = kTrackStereo;
        controller.stereoTrack = pairKey(k);
        controller.clicked_mute(true);
        pair[k].mute->setChecked(true);
    }

    controller.trackType = savedType;
    controller.monoTrack = savedMono;
    controller.stereoTrack = savedStereo;
}

// Lifts the mute of one track, counted from 0, and leaves the controller's context as it found it.
// An unlinked pair and an index past the last track are ignored.
void MainWindow::clearMuteButton(unsigned char index)
{
    const int savedType = controller.trackType;
    const QString savedMono = controller.monoTrack;
    const QString savedStereo = controller.stereoTrack;

    if (index < kMuteTrackPair1_2) {
        controller.trackType = (index % 2 == 0) ? kTrackOdd : kTrackEven;
        controller.monoTrack = monoKey(index + 1);
        mono[index].mute->setChecked(false);
        controller.clicked_mute(false);
    } else if (index < kMuteTrackCount) {
        const int k = index - kMuteTrackPair1_2;
        if (pairLinked(k)) {
            controller.trackType = kTrackStereo;
            controller.stereoTrack = pairKey(k);
            pair[k].mute->setChecked(false);
            controller.clicked_mute(false);
        }
    }

    controller.trackType = savedType;
    controller.monoTrack = savedMono;
    controller.stereoTrack = savedStereo;
}

// Solo is made out of mutes: the first solo takes the snapshot and mutes the rest, later ones only
// open their own strip, and the last release restores the snapshot. Example: channel 3 is muted
// and channel 1 is soloed, so the snapshot marks track 2. Soloing 3 opens it without a new
// snapshot. Releasing 1 mutes it, as 3 is still soloed. Releasing 3 clears the tracks not marked,
// and 3 is muted again.
void MainWindow::doSolo(bool on, kMuteTrack track, QPushButton *muteButtonOfTrack)
{
    if (on) {
        // Only the first solo may take the snapshot. Taken again during a later solo, it would
        // record the imposed mutes, and they would remain after the last release.
        if (!checkSoloStatus(track)) {
            setMuteStatus();
            setMuteButton(track);
        }
        controller.clicked_solo(true);
        // Opens the soloed strip even if the user or an earlier solo had muted it; the snapshot
        // still holds the user's mute.
        controller.clicked_mute(false);
        muteButtonOfTrack->setChecked(false);
        return;
    }

    controller.clicked_solo(false);
    // While another strip is soloed, the released one joins the muted strips; its own earlier mute
    // waits in the snapshot until the last release.
    if (checkSoloStatus(track)) {
        controller.clicked_mute(true);
        muteButtonOfTrack->setChecked(true);
        return;
    }
    for (int i = 0; i < kMuteTrackCount; ++i) {
        if (!muteStatus[i])
            clearMuteButton(i);
    }
    // The solo had opened this strip, and the loop above only clears mutes, so a mute it had
    // before the solo period has to be sent again.
    if (muteStatus[track]) {
        controller.clicked_mute(true);
        muteButtonOfTrack->setChecked(true);
    }
}

// ---------------------------------------------------------------- stereo link

void MainWindow::copyKnobPositions(const QString &src, const QString &dst)
{
    for (const EditorKnobInfo &k : editor)
        (k.dial->*k.update)(src, dst);
}

// Turns two mono strips into one linked strip that takes over the odd channel's settings. The page
// changes last, so pairLinked(k) is false throughout and a snapshot taken on the way treats the
// two channels as separate.
void MainWindow::linkPair(int k)
{
    const int n = 2 * k + 1;
    MonoStrip &odd = monoStrip(n);
    MonoStrip &even = monoStrip(n + 1);
    PairStrip &p = pair[k];
    const QString key = pairKey(k);

    dm.notifyTrackLink(key, true);
    controller.setLinkedCh(kLinkChParam(k), true);

    // The button is set before eqOnPair(), which sends whatever the button shows. The even
    // channel's EQ and compressor switches are not consulted.
    p.eq->setChecked(odd.eq->isChecked());
    dm.notifyTrackEq(key, p.eq->isChecked());
    eqOnPair(k);
    p.comp->setChecked(odd.comp->isChecked());
    dm.notifyTrackComp(key, p.comp->isChecked());
    compOnPair(k);

    const bool oddSolo = odd.solo->isChecked();
    const bool evenSolo = even.solo->isChecked();
    // Read before the solos are moved, because releasing a solo can change this button.
    bool oddMute = odd.mute->isChecked();
    // The odd channel's solo is released before the pair's is set. If it was the only one, the
    // release restores the mutes and the pair's solo then starts a new period with a fresh
    // snapshot.
    if (oddSolo) {
        odd.solo->setChecked(false);
        soloMono(n);
        p.solo->setChecked(true);
        soloPair(k);
    }
    if (evenSolo) {
        even.solo->setChecked(false);
        soloMono(n + 1);
        if (oddSolo) {
            // That sent solo off for input M while the linked strip holds
            // the solo of both inputs: send the pair's solo again.
            controller.trackType = kTrackStereo;
            controller.stereoTrack = key;
            controller.clicked_solo(true);
        } else {
            // Releasing the even channel's solo may have been the last and
            // restored the mutes: pass on the odd channel's own mute, not
            // the one that solo had imposed.
            oddMute = odd.mute->isChecked();
        }
    }
    // Both channels' own mutes are lifted before the linked strip's is sent, so the pair's state
    // is the last mute sent. A mute that only the even channel had is dropped.
    even.mute->setChecked(false);
    muteMono(n + 1);
    odd.mute->setChecked(false);
    muteMono(n);
    p.mute->setChecked(oddMute);
    mutePair(k);

    // The linked strip's snapshot entry follows the odd channel's. A pair
    // entry left over from an earlier solo period would otherwise keep the
    // linked strip muted on screen after the last solo, while the channel
    // keys unmute both inputs.
    muteStatus[2 * k + 1] = muteStatus[2 * k];
    muteStatus[kMuteTrackPair1_2 + k] = muteStatus[2 * k];

    // Only the height is taken from the odd channel's knob; the x position belongs to the kind of
    // strip. The value text is copied before it is stored, since the stored value is read from the
    // pair's display.
    p.faderKnob->setGeometry(trackParam[kTrackStereo].faderX, odd.faderKnob->y(),
                             kFaderWidth, kFaderHeight);
    p.faderDisplay->setText(odd.faderDisplay->text());
    dm.notifyTrackFader(key, p.faderKnob->y(), faderValueText(p.faderDisplay));

    copyKnobPositions(monoKey(n), key);
    dm.notifyEqLowCutFilter(key, dm.getEqLowCutFilter(monoKey(n)));

    // Comes after the copies above because selectPair() loads the editor from the pair's key and
    // would otherwise show the values from before the link.
    if (odd.select->isChecked() || even.select->isChecked()) {
        p.select->setChecked(true);
        selectPair(k);
    }
    p.stack->setCurrentIndex(kLinkedPage);
}

// Splits a linked strip and gives both channels its settings. As in linkPair() the page changes
// last, so pairLinked(k) is still true and a snapshot taken on the way copies the pair's mute to
// both channels.
void MainWindow::unlinkPair(int k)
{
    const int n = 2 * k + 1;
    MonoStrip &odd = monoStrip(n);
    MonoStrip &even = monoStrip(n + 1);
    PairStrip &p = pair[k];
    const QString key = pairKey(k);

    dm.notifyTrackLink(key, false);
    controller.setLinkedCh(kLinkChParam(k), false);

    // Both channels get the pair's low cut below; their records must hold
    // it before their EQ goes out. The even record still has the flag from
    // before the link and would send (or drop) the low-cut marker that the
    // file and the button no longer show.
    const bool lowCut = dm.getEqLowCutFilter(key);
    // The records count from 0, so channel ch has entry ch - 1.
    for (int ch : {n, n + 1})
        ChannelControl::sEqParam[ch - 1].lowCut = lowCut;

    for (int ch : {n, n + 1}) {
        monoStrip(ch).eq->setChecked(p.eq->isChecked());
        dm.notifyTrackEq(monoKey(ch), p.eq->isChecked());
        eqOnMono(ch);
    }
    for (int ch : {n, n + 1}) {
        monoStrip(ch).comp->setChecked(p.comp->isChecked());
        dm.notifyTrackComp(monoKey(ch), p.comp->isChecked());
        compOnMono(ch);
    }

    // Read before the solo is handed over, since releasing the pair's solo may change the button.
    const bool pairMute = p.mute->isChecked();
    if (p.solo->isChecked()) {
        p.solo->setChecked(false);
        soloPair(k);
        // The odd channel's solo may mute the even one as just another strip; the even channel's
        // own solo right after opens it again.
        odd.solo->setChecked(true);
        soloMono(n);
        even.solo->setChecked(true);
        soloMono(n + 1);
    }
    // Handing over the solo can also have muted the pair's strip, so the pair is opened first and
    // the mute is then set on the two channels.
    p.mute->setChecked(false);
    mutePair(k);
    odd.mute->setChecked(pairMute);
    muteMono(n);
    even.mute->setChecked(pairMute);
    muteMono(n + 1);

    // The user's mute of the pair must live on in the channels' entries; without it, the end of a
    // running solo would open both.
    if (muteStatus[kMuteTrackPair1_2 + k]) {
        muteStatus[2 * k] = true;
        muteStatus[2 * k + 1] = true;
    }

    for (int ch : {n, n + 1}) {
        MonoStrip &s = monoStrip(ch);
        const int kind = (ch % 2) ? kTrackOdd : kTrackEven;
        // Both knobs take the pair's height, but each keeps the x position of its own kind of
        // strip.
        s.faderKnob->setGeometry(trackParam[kind].faderX, p.faderKnob->y(),
                                 kFaderWidth, kFaderHeight);
        s.faderDisplay->setText(p.faderDisplay->text());
        dm.notifyTrackFader(monoKey(ch), s.faderKnob->y(), faderValueText(s.faderDisplay));
    }

    for (int ch : {n, n + 1}) {
        copyKnobPositions(key, monoKey(ch));
        dm.notifyEqLowCutFilter(monoKey(ch), lowCut);
    }

    // One strip at a time feeds the editor, so the selection passes to the odd channel. This waits
    // until the knob values are stored under that channel's key, from which selectMono() loads
    // them.
    if (p.select->isChecked()) {
        odd.select->setChecked(true);
        selectMono(n);
    }
    p.stack->setCurrentIndex(kMonoPage);
}

// ---------------------------------------------------------------- editor

void MainWindow::getSelectedCh()
{
    const QString &sel = ChannelControl::selectedCh;
    if (sel == kNone) {
        controller.prevSelectButton = nullptr;
        controller.prevStripPlate = nullptr;
        return;
    }
    for (int ch = 1; ch <= 16; ++ch) {
        if (sel == monoKey(ch)) {
            controller.prevStripPlate = monoStrip(ch).plate;
            controller.prevSelectButton = monoStrip(ch).select;
            return;
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (sel == pairKey(k)) {
            controller.prevStripPlate = pair[k].plate;
            controller.prevSelectButton = pair[k].select;
            return;
        }
    }
}

// Points the controller's context at the selected strip, for editor operations that do not start
// from a strip's own button. If no key matches, "none" included, the context stays as it was, so
// callers test for that first.
void MainWindow::setTypeAndChannel()
{
    const QString &sel = ChannelControl::selectedCh;
    for (int ch = 1; ch <= 16; ++ch) {
        if (sel == monoKey(ch)) {
            controller.trackType = (ch % 2) ? kTrackOdd : kTrackEven;
            controller.monoTrack = sel;
            return;
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (sel == pairKey(k)) {
            controller.trackType = kTrackStereo;
            controller.stereoTrack = sel;
            return;
        }
    }
}

// Shows the stored values of one strip in the editor. Each dial object serves several knobs, so
// the labels must be switched before each load or the value would land on the knob handled before.
void MainWindow::loadEqCompParam(QString key)
{
    for (const EditorKnobInfo &k : editor) {
        k.dial->knobLabel = k.knob;
        k.dial->displayLabel = k.display;
        (k.dial->*k.load)(key);
    }
    // Follows the knob loads on purpose: with the filter on, the click handler sets the low gain
    // and low frequency knobs anew, and loading them later would overwrite that. The button is
    // checked first because the handler reads its state.
    if (dm.getEqLowCutFilter(key)) {
        ui->pB_LowCutFilter->setChecked(true);
        on_pB_LowCutFilter_clicked();
    } else {
        ui->pB_LowCutFilter->setChecked(false);
        // Else the graph would keep the low-cut curve of a strip shown before.
        // Only the graph's flag: the dial's low-cut operation also stores the
        // flag for a selected pair, and loading stores nothing.
        DrawEq::bLowCutFilter = false;
    }
}

// Common entry for the gestures on the editor's knobs; the table row supplies the dial, its
// operations and the graph. Without a selected strip there is nothing to edit, and the gesture is
// dropped.
void MainWindow::editorKnob(EditorKnob which, KnobAction action, QMouseEvent *ev)
{
    if (ChannelControl::selectedCh == kNone)
        return;
    // The low gain is held at the low cut while the filter is on.
    if (which == KnobLowGain && ui->pB_LowCutFilter->isChecked())
        return;

    const EditorKnobInfo &k = editor[which];
    // A press goes to the dial alone; labels are switched and the graph redrawn only for moves and
    // double-clicks.
    if (action == KnobPress) {
        (k.dial->*k.press)(ev);
        return;
    }
    k.dial->knobLabel = k.knob;
    k.dial->displayLabel = k.display;
    if (action == KnobMove)
        (k.dial->*k.rotate)(ev);
    else if (k.doubleClick)
        (k.dial->*k.doubleClick)();
    if (k.graph)
        k.graph->repaint();
}

// Applies the state of the low-cut button to the selected strip. It serves the user's click and
// loadEqCompParam() alike, so loading a strip with the filter on also passes the switch to the
// controller.
void MainWindow::on_pB_LowCutFilter_clicked()
{
    if (ChannelControl::selectedCh == kNone)
        return;
    const bool on = ui->pB_LowCutFilter->isChecked();
    eqDial.setLowCutFilterStatus(on);
    // The context may still name the strip of the last fader or mute action; without this step the
    // switch would go to that one.
    setTypeAndChannel();
    controller.clicked_lcf(on);
    // The dial works on whichever labels it holds, so they are set to the low gain knob for the
    // first call and to the low frequency knob for the second.
    eqDial.knobLabel = ui->label_LowGainKnob;
    eqDial.displayLabel = ui->label_LowGainDisp;
    eqDial.setLowCutFilterGain();
    eqDial.knobLabel = ui->label_LowFreqKnob;
    eqDial.displayLabel = ui->label_LowFreqDisp;
    eqDial.setLowCutFilterFreq();
    ui->label_Equalizer->repaint();
}

void MainWindow::setLowCutFilterEnable()
{
    ui->pB_LowCutFilter->setCheckable(true);
}

// Unchecked while still checkable, because Qt ignores setChecked() on a button that is not. No
// clicked() is emitted, so the low-cut handler does not run and the strip's filter setting is not
// sent.
void MainWindow::setLowCutFilterDisable()
{
    ui->pB_LowCutFilter->setChecked(false);
    ui->pB_LowCutFilter->setCheckable(false);
}

void MainWindow::doEqualizerRepaint()
{
    ui->label_Equalizer->repaint();
}

void MainWindow::doCompressorRepaint()
{
    ui->label_Compressor->repaint();
}

// Picks the picture of the gain reduction meter; any text other than the two named ones falls back
// to the passive picture.
void MainWindow::slt_changeColorComp(QString status)
{
    if (status == "GR_Active")
        ui->label_GRMeter->setPixmap(QPixmap(":Resource/track/GR_active.png"));
    else if (status == "GR_Available")
        ui->label_GRMeter->setPixmap(QPixmap(":Resource/track/GR_available.png"));
    else
        ui->label_GRMeter->setPixmap(QPixmap(":Resource/track/GR_passive.png"));
}

// Sends the switch as the button shows it and does not store it itself; linkPair() and
// unlinkPair() make their own store calls next to it.
void MainWindow::eqOnMono(int ch)
{
    controller.trackType = (ch % 2) ? kTrackOdd : kTrackEven;
    controller.monoTrack = monoKey(ch);
    controller.clicked_eq(monoStrip(ch).eq->isChecked());
}

void MainWindow::eqOnPair(int k)
{
    controller.trackType = kTrackStereo;
    controller.stereoTrack = pairKey(k);
    controller.clicked_eq(pair[k].eq->isChecked());
}

void MainWindow::compOnMono(int ch)
{
    controller.trackType = (ch % 2) ? kTrackOdd : kTrackEven;
    controller.monoTrack = monoKey(ch);
    controller.clicked_comp(monoStrip(ch).comp->isChecked());
}

void MainWindow::compOnPair(int k)
{
    controller.trackType = kTrackStereo;
    controller.stereoTrack = pairKey(k);
    controller.clicked_comp(pair[k].comp->isChecked());
}

// ---------------------------------------------------------------- pages, routing, bypass

// The Interface page's four facts, in the order the store is asked for them.
void MainWindow::fillInformationLabels()
{
    ui->label_IntDriverVersion->setText(dm.getSoftwareVersion());
    ui->label_IntDevice->setText(dm.getDeviceName());
    ui->label_IntSampleRate->setText(dm.getSampleRate());
    ui->label_IntFirmVersion->setText(dm.getFirmVersion());
}

// The information labels are filled again at each visit to the Interface page, so they show what
// the store holds at that moment. The page number doubles as the stored panel index.
void MainWindow::showPage(int page)
{
    ui->stackedWidget->setCurrentIndex(page);
    if (page == kPanelInterface)
        fillInformationLabels();
    dm.notifyPanelIndex(kPanelIndex(page));
}

// These names follow the on_object_signal pattern that Qt's connectSlotsByName() matches, so a
// button and its handler have to be renamed together.
void MainWindow::on_pB_ToInterfaceFromMixer_released() { showPage(kPanelInterface); }
void MainWindow::on_pB_ToOutputFromMixer_released() { showPage(kPanelOutput); }
void MainWindow::on_pB_ToMixerFromInterface_released() { showPage(kPanelMixer); }
void MainWindow::on_pB_ToOutputFromInterface_released() { showPage(kPanelOutput); }
void MainWindow::on_pB_ToInterfaceFromOutput_released() { showPage(kPanelInterface); }
void MainWindow::on_pB_ToMixerFromOutput_released() { showPage(kPanelMixer); }

// The output number is part of both names: n = 2 gives the label "label_LineOut2Arrow" and the key
// "LineOut2". The index is stored as one byte and must fit 0 to 255.
void MainWindow::lineOutChanged(int n, int index)
{
    LineOut arrow;
    arrow.setLineOut(findChild<QLabel *>("label_LineOut" + QString::number(n) + "Arrow"), index);
    dm.notifyLineOutSetting("LineOut" + QString::number(n), static_cast<unsigned char>(index));
}

// The push button only mirrors the check box; it ends up disabled so that the user cannot switch
// it directly.
void MainWindow::on_cB_ToStereoBus_clicked(bool checked)
{
    ui->pB_ToStereoBus->setEnabled(true);
    ui->pB_ToStereoBus->setChecked(checked);
    ui->pB_ToStereoBus->setEnabled(false);
    dm.notifyComputerOutToStereoBus(checked);
}

// The editor is closed before the store learns of the bypass, so the release of the selected strip
// goes through the controller first.
void MainWindow::on_rB_MixerTrueBypass_on_clicked()
{
    enableMixerButton(false);
    enableEqCompGraph(false);
    dm.setMixerTrueBypass(true);
}

void MainWindow::on_rB_MixerTrueBypass_off_clicked()
{
    enableMixerButton(true);
    enableEqCompGraph(true);
    dm.setMixerTrueBypass(false);
}

// Covers phase, EQ and compressor buttons on both pages, so a later link or unlink shows the same
// state. Their checked states are kept, and solo, mute and faders stay usable.
void MainWindow::enableMixerButton(bool enable)
{
    for (MonoStrip &s : mono)
        s.phase->setEnabled(enable);
    for (PairStrip &p : pair) {
        p.phaseL->setEnabled(enable);
        p.phaseR->setEnabled(enable);
    }
    for (MonoStrip &s : mono)
        s.eq->setEnabled(enable);
    for (PairStrip &p : pair)
        p.eq->setEnabled(enable);
    for (MonoStrip &s : mono)
        s.comp->setEnabled(enable);
    for (PairStrip &p : pair)
        p.comp->setEnabled(enable);
}

// Closes or reopens the editor for the bypass. Closing releases the selected strip as a click
// would; reopening selects nothing, so the user has to choose a strip again.
void MainWindow::enableEqCompGraph(bool enable)
{
    if (!enable && ChannelControl::selectedCh != kNone) {
        // A copy, not a reference: the select handlers called in the loops can change selectedCh,
        // and the remaining comparisons must still use the key from before.
        const QString sel = ChannelControl::selectedCh;
        for (int ch = 1; ch <= 16; ++ch) {
            if (sel == monoKey(ch)) {
                monoStrip(ch).select->setChecked(false);
                selectMono(ch);
            }
        }
        for (int k = 0; k < 8; ++k) {
            if (sel == pairKey(k)) {
                pair[k].select->setChecked(false);
                selectPair(k);
            }
        }
    }
    for (MonoStrip &s : mono)
        s.select->setEnabled(enable);
    for (PairStrip &p : pair)
        p.select->setEnabled(enable);
    for (const EditorKnobInfo &k : editor)
        k.display->setVisible(enable);
    ui->label_Equalizer->setText(enable ? QString() : QStringLiteral("Bypass"));
    ui->label_Compressor->setText(enable ? QString() : QStringLiteral("Bypass"));
}

// ---------------------------------------------------------------- names

void MainWindow::channelNameEntered(int ch)
{
    QLineEdit *field = monoStrip(ch).name;
    field->clearFocus();
    dm.notifyChannelName(monoKey(ch), field->text());
}
