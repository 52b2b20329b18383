// Reload of the stored state into the controls (sent to the unit again),
// and the scene memories and resets that end in such a reload.

#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>

#include <cstdio>

#include "datamanager.h"
#include "defines.h"
#include "fader.h"
#include "pancontrol.h"
#include "scenememorydialog.h"
#include "ui_mainwindow.h"

// Brings the controls and the unit into line with the stored settings, and saves, loads, names and
// clears the ten scene memories. initWindowView does the central work: it reads each value through
// dm, sets the matching control and passes the value on, with the EQ and compressor records filled
// before the calls that send their on states. A scene is a copy of the whole settings file, so
// loading one means replacing the live file, running that reload, and then moving the selection if
// a pair was linked or parted. Slot 0 of settingFile is the live file, and 1 to 10 are the scenes.
extern QString settingFile[11];

namespace {

// The QSettings object is temporary and stores nothing; it is built only to ask Qt where the ini
// file for this application name lies.
QString iniPath(const QString &application)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, application).fileName();
}

// Replaces dst by a copy of src. The copy is made beside dst first, so a
// failed copy leaves dst as it was instead of leaving no file at all.
bool replaceWithCopy(const QString &src, const QString &dst)
{
    const QString tmp = dst + ".part";
    // QFile::copy refuses to overwrite, so a part file left by an interrupted run would make each
    // later copy fail.
    QFile::remove(tmp);
    if (!QFile::copy(src, tmp))
        return false;
    // QFile::rename would refuse an existing dst, whereas the POSIX rename replaces it in one
    // step. The part file lies in the same directory, so the rename does not cross file systems.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dst).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

QString faderDisplayText(const QString &value)
{
    // The infinity text is stored with or without a trailing space and takes no unit; a value such
    // as "-3" becomes "-3 dB".
    if (value == "infinity " || value == "infinity")
        return value;
    return value + " dB";
}

} // namespace

void MainWindow::initWindowView()
{
    // On a new or reset settings file the reload stores every default:
    // written together, not one replacement each.
    DataManager::SettingsBatch batch;
    dm.initializeParameterForMoxDevice();
    initLevelMeter();
    loadEqParameter();
    loadCompParameter();
    initTrackLink();
    initTrackPhase();
    initTrackEq();
    initTrackComp();
    for (int ch = 1; ch <= 16; ++ch)
        monoStrip(ch).solo->setChecked(dm.getTrackSolo(monoKey(ch)));
    initTrackMute();
    initFader();
    initPan();
    for (int k = 0; k < 8; ++k)
        pair[k].solo->setChecked(dm.getTrackSolo(pairKey(k)));

    // EQ and compressor on states go out through the records filled above.
    for (int k = 0; k < 8; ++k) {
        // A linked pair is sent once as a pair, otherwise its two channels are sent singly: k = 2
        // gives pair 2, or channels 5 and 6. These are the methods the button slots call, so they
        // come after initTrackEq and initTrackComp have set the buttons.
        if (dm.getTrackLink(pairKey(k))) {
            eqOnPair(k);
            compOnPair(k);
        } else {
            eqOnMono(2 * k + 1);
            eqOnMono(2 * k + 2);
            compOnMono(2 * k + 1);
            compOnMono(2 * k + 2);
        }
    }

    // setText does not emit returnPressed, so loading a name does not run channelNameEntered.
    for (int ch = 1; ch <= 16; ++ch)
        monoStrip(ch).name->setText(dm.getChannelName(monoKey(ch)));

    int lineOut[8];
    for (int n = 1; n <= 8; ++n) {
        lineOut[n - 1] = dm.getLineOutSetting("LineOut" + QString::number(n));
        findChild<QComboBox *>("cB_LineOut" + QString::number(n))->setCurrentIndex(lineOut[n - 1]);
    }
    // setCurrentIndex signals only when the index changes, so a box already at its stored index
    // would send nothing. This pass calls lineOutChanged for all eight outputs whether or not
    // their boxes moved.
    for (int n = 1; n <= 8; ++n)
        lineOutChanged(n, lineOut[n - 1]);

    const bool toBus = dm.getComputerOutToStereoBus();
    ui->cB_ToStereoBus->setChecked(toBus);
    ui->pB_ToStereoBus->setEnabled(true);
    ui->pB_ToStereoBus->setChecked(toBus);
    // The button ends up disabled: it shows the state and takes no clicks.
    ui->pB_ToStereoBus->setEnabled(false);
    dm.notifyComputerOutToStereoBus(toBus);

    const bool bypass = dm.getMixerTrueBypass();
    (bypass ? ui->rB_MixerTrueBypass_on : ui->rB_MixerTrueBypass_off)->setChecked(true);
    enableMixerButton(!bypass);
    enableEqCompGraph(!bypass);
    dm.setMixerTrueBypass(bypass);

    loadSceneName();
}

// Builds one record per input from its mono key. The records go in with linked false;
// initTrackLink passes the link states to the controller afterwards.
void MainWindow::loadEqParameter()
{
    for (int ch = 1; ch <= 16; ++ch) {
        const QString key = monoKey(ch);
        EqParameter r{};
        r.eqOn = dm.getTrackEq(key);
        r.lowCut = dm.getEqLowCutFilter(key);
        r.linked = false;
        r.channel = ch;
        r.lowGain = dm.getEqLowGainPosition(key);
        r.lowFreq = dm.getEqLowFreqPosition(key);
        r.lowMidGain = dm.getEqLowMidGainPosition(key);
        r.lowMidFreq = dm.getEqLowMidFreqPosition(key);
        r.lowMidQ = dm.getEqLowMidQPosition(key);
        r.highMidGain = dm.getEqHighMidGainPosition(key);
        r.highMidFreq = dm.getEqHighMidFreqPosition(key);
        r.highMidQ = dm.getEqHighMidQPosition(key);
        r.highGain = dm.getEqHighGainPosition(key);
        r.highFreq = dm.getEqHighFreqPosition(key);
        // The controller counts from 0 while r.channel counts from 1: channel 16 goes to index 15.
        controller.setEqParam(ch - 1, r);
    }
}

void MainWindow::loadCompParameter()
{
    for (int ch = 1; ch <= 16; ++ch) {
        const QString key = monoKey(ch);
        CompParameter r{};
        r.compOn = dm.getTrackComp(key);
        r.linked = false;
        r.channel = ch;
        r.threshold = dm.getCompThresholdPosition(key);
        r.ratio = dm.getCompRatioPosition(key);
        r.gain = dm.getCompGainPosition(key);
        r.attack = dm.getCompAttackPosition(key);
        r.release = dm.getCompReleasePosition(key);
        controller.setCompParam(ch - 1, r);
    }
}

// The page decides which strips are visible, but the mono strips are filled by the other steps
// even while their pair is linked.
void MainWindow::initTrackLink()
{
    for (int k = 0; k < 8; ++k) {
        const bool linked = dm.getTrackLink(pairKey(k));
        pair[k].stack->setCurrentIndex(linked ? kLinkedPage : kMonoPage);
        controller.setLinkedCh(kLinkChParam(k), linked);
    }
}

// Phase is stored per input only, so the linked strip's two buttons are set from the same mono
// keys as the single strips.
void MainWindow::initTrackPhase()
{
    for (int ch = 1; ch <= 16; ++ch) {
        const bool on = dm.getTrackPhase(monoKey(ch));
        monoStrip(ch).phase->setChecked(on);
        dm.notifyTrackPhase(monoKey(ch), on);
    }
    for (int ch = 1; ch <= 16; ++ch) {
        const bool on = dm.getTrackPhase(monoKey(ch));
        // Channels 5 and 6 both give index 2; the odd one is the left button, the even one the
        // right.
        PairStrip &p = pair[(ch - 1) / 2];
        ((ch % 2) ? p.phaseL : p.phaseR)->setChecked(on);
        dm.notifyTrackPhase(monoKey(ch), on);
    }
}

// Sets buttons only. setChecked does not emit clicked, so the on states go out later, from the end
// of initWindowView.
void MainWindow::initTrackEq()
{
    for (int ch = 1; ch <= 16; ++ch)
        monoStrip(ch).eq->setChecked(dm.getTrackEq(monoKey(ch)));
    for (int k = 0; k < 8; ++k) {
        // The pair key is read only while the pair is linked; otherwise the hidden pair button
        // keeps its earlier state.
        if (dm.getTrackLink(pairKey(k)))
            pair[k].eq->setChecked(dm.getTrackEq(pairKey(k)));
    }
}

void MainWindow::initTrackComp()
{
    for (int ch = 1; ch <= 16; ++ch)
        monoStrip(ch).comp->setChecked(dm.getTrackComp(monoKey(ch)));
    for (int k = 0; k < 8; ++k) {
        if (dm.getTrackLink(pairKey(k)))
            pair[k].comp->setChecked(dm.getTrackComp(pairKey(k)));
    }
}

void MainWindow::initTrackMute()
{
    for (int ch = 1; ch <= 16; ++ch) {
        const bool on = dm.getTrackMute(monoKey(ch));
        monoStrip(ch).mute->setChecked(on);
        dm.notifyTrackMute(monoKey(ch), on);
    }
    for (int k = 0; k < 8; ++k) {
        if (!dm.getTrackLink(pairKey(k)))
            continue;
        const bool on = dm.getTrackMute(pairKey(k));
        pair[k].mute->setChecked(on);
        // Follows the notifications for the mono channels, so a linked pair's own mute is the last
        // one reported.
        dm.notifyTrackMute(pairKey(k), on);
    }
    const bool on = dm.getTrackMute("Master");
    ui->pB_masterMute->setChecked(on);
    dm.notifyTrackMute("Master", on);
}

// The stored position is used directly as the knob's y coordinate, while x depends on the strip
// kind. Position and text are separate stored entries; neither is computed from the other here.
void MainWindow::placeFader(fader *knob, QLabel *display, int kind, const QString &key)
{
    const int pos = dm.getTrackFaderPosition(key);
    const QString value = dm.getTrackFaderValue(key);
    knob->setGeometry(trackParam[kind].faderX, pos, kFaderWidth, kFaderHeight);
    display->setText(faderDisplayText(value));
    dm.notifyTrackFader(key, pos, value);
}

void MainWindow::initFader()
{
    for (int ch = 1; ch <= 16; ++ch) {
        placeFader(monoStrip(ch).faderKnob, monoStrip(ch).faderDisplay,
                   (ch % 2) ? kTrackOdd : kTrackEven, monoKey(ch));
    }
    for (int k = 0; k < 8; ++k) {
        // As with mute, a linked pair is placed and reported after its two mono channels.
        if (dm.getTrackLink(pairKey(k)))
            placeFader(pair[k].faderKnob, pair[k].faderDisplay, kTrackStereo, pairKey(k));
    }
    placeFader(ui->label_masterFaderKnob, ui->label_masterFaderDisplay, kTrackMaster, "Master");
}

void MainWindow::initPan()
{
    for (PairStrip &p : pair) {
        // The distance from the start of the array is the pair index: the third element gives k =
        // 2, channels 5 and 6.
        const int k = &p - pair;
        monoStrip(2 * k + 1).panDisplay->hide();
        monoStrip(2 * k + 2).panDisplay->hide();
        p.panDisplayL->hide();
        p.panDisplayR->hide();
    }
    const QPixmap centre(":Resource/track/PAN.png");
    const QPixmap offCentre(":Resource/track/PAN_c.png");

    // Serves the knobs of both strip types. A linked strip has no pan entry of its own, so its two
    // knobs show the mono entries of its inputs.
    auto restore = [&](int ch, PanControl *knob, QLabel *display) {
        const int kind = (ch % 2) ? kTrackOdd : kTrackEven;
        const int pos = dm.getTrackPanPosition(monoKey(ch), kTrackType(kind));
        const QString value = dm.getTrackPanValue(monoKey(ch));
        knob->setGeometry(pos, kPanY, kPanWidth, kPanHeight);
        display->setText(value);
        // The picture follows the stored text, not the position: only exactly "C" counts as
        // centred.
        knob->setPixmap(value == "C" ? centre : offCentre);
        dm.notifyTrackPan(monoKey(ch), pos, value);
    };
    for (int ch = 1; ch <= 16; ++ch)
        restore(ch, monoStrip(ch).panKnob, monoStrip(ch).panDisplay);
    for (int ch = 1; ch <= 16; ++ch) {
        PairStrip &p = pair[(ch - 1) / 2];
        const bool odd = ch % 2;
        restore(ch, odd ? p.panL : p.panR, odd ? p.panDisplayL : p.panDisplayR);
    }
}

// ---------------------------------------------------------------- scenes

void MainWindow::saveSceneMemory(unsigned char num)
{
    // settingFile has 11 entries and entry 0 is the live file, so only 1 to 10 name a scene.
    if (num < 1 || num > 10)
        return;
    replaceWithCopy(iniPath(settingFile[0]), iniPath(settingFile[num]));
}

void MainWindow::loadSceneMemory(unsigned char num)
{
    if (num < 1 || num > 10)
        return;
    const QString scene = iniPath(settingFile[num]);
    if (!QFileInfo::exists(scene)) {
        QMessageBox::information(this, QString(), tr("This scene memory does not exist."),
                                 QMessageBox::Ok);
        return;
    }
    // The file must be replaced before the reload, which reads the live file. If the copy fails,
    // the live file is unchanged and the reload repeats the present state.
    replaceWithCopy(scene, iniPath(settingFile[0]));
    initWindowView();
    // When the selection moves, selecting the new strip has already loaded the editor, so it is
    // loaded here only if nothing moved.
    if (!followSceneLinks())
        loadEqCompParam(ChannelControl::selectedCh);
    ui->label_Compressor->repaint();
    ui->label_Equalizer->repaint();
}

// A scene may part the selected linked strip's pair or join the selected
// channel's pair. The selection then moves as unlinking and linking move it,
// to the odd channel or to the linked strip, which loads the editor. Left
// on a strip that is not shown, the editor would store its knobs under keys
// that the next reload sends to other inputs than the drag did.
bool MainWindow::followSceneLinks()
{
    // This is a reference to the live selection, which the select calls below can change, so each
    // branch returns at once instead of comparing further.
    const QString &sel = ChannelControl::selectedCh;
    for (int k = 0; k < 8; ++k) {
        const int n = 2 * k + 1;
        // With pair 2 selected and parted by the scene, channel 5 becomes selected; the reverse
        // case below turns channel 5 or 6 into pair 2.
        if (sel == pairKey(k) && !pairLinked(k)) {
            monoStrip(n).select->setChecked(true);
            selectMono(n);
            return true;
        }
        if ((sel == monoKey(n) || sel == monoKey(n + 1)) && pairLinked(k)) {
            pair[k].select->setChecked(true);
            selectPair(k);
            return true;
        }
    }
    return false;
}

void MainWindow::setSceneMemoryTitle(QString scene)
{
    // Menu 10 is the fallback: the loop tests only 1 to 9, so "SceneMemory10" or an unknown name
    // ends here.
    QMenu *menu = ui->menuSceneMemory10;
    for (int s = 1; s <= 9; ++s) {
        if (scene == "SceneMemory" + QString::number(s))
            menu = findChild<QMenu *>("menuSceneMemory" + QString::number(s));
    }
    // exec() shows the dialog itself; showing it first would leave it
    // non-modal, since modality is only taken up when a window is shown.
    SceneMemoryDialog dialog;
    if (dialog.exec() == QDialog::Accepted) {
        const QString text = dialog.getSceneMemoryText();
        menu->setTitle(text);
        dm.notifySceneMemoryName(scene, text);
    }
}

void MainWindow::loadSceneName()
{
    for (int s = 1; s <= 10; ++s) {
        const QString key = "SceneMemory" + QString::number(s);
        // The menu object names must keep the pattern menuSceneMemory1 to menuSceneMemory10, since
        // findChild returns null for a missing name and the result is used unchecked.
        findChild<QMenu *>("menuSceneMemory" + QString::number(s))->setTitle(dm.getSceneMemoryName(key));
    }
}

void MainWindow::delSettingsFile()
{
    QMessageBox box;
    box.setText(tr("This operation initializes all parameters in this Settings Panel."));
    box.setInformativeText(tr("Are you sure?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;

    // With the stored values gone, the reload below stores and sends the defaults.
    QFile::remove(iniPath(FILE_NAME));
    getSelectedCh();
    controller.initSelectedChannel();
    initWindowView();
    loadEqCompParam(ChannelControl::selectedCh);
    ui->label_Compressor->repaint();
    ui->label_Equalizer->repaint();
}

void MainWindow::on_actionInitialize_Memory_triggered()
{
    QMessageBox box;
    box.setText(tr("This operation initializes ALL Scene Memories."));
    box.setInformativeText(tr("Are you sure?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;

    // The scene names are kept in a file apart from the scenes; once it is removed, loadSceneName
    // puts the default titles back in the menus. The live settings and the controls stay as they
    // are.
    QFile::remove(iniPath(SCENE_FILE_NAME));
    loadSceneName();
    for (int n = 1; n <= 10; ++n) {
        // These names are built here rather than taken from settingFile, so both must agree if the
        // files written by saveSceneMemory are to be found.
        const QString path = iniPath("/Mox-Tessor_sm" + QString::number(n));
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}
