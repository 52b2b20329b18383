/*
 * Builds the mixer panel window, ties its widgets to their handlers and takes it all down again.
 * The constructor depends on its order: the form comes first because the lookups and connections
 * need its objects, then the saved position, the connections and timers, the stored state, and the
 * update checker last. The channel strip, dial and scene connections are assembled from text, so
 * object names in the form and slot names in the class have to agree letter for letter. The global
 * store dm exists before the window and supplies the page to open on.
 */
#include "mainwindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <QUrl>

#include "datamanager.h"
#include "defines.h"
#include "desktoplook.h"
#include "ui_mainwindow.h"
#include "updatesettings.h"
#include "updatesoftware.h"

// Built before main(): constructing the store starts USB discovery and the
// device thread, so a present unit's identity is known before the window.
DataManager dm;

// Application names of the working settings file and the ten scene copies,
// all under organisation FILE_DIR.
QString settingFile[11] = {
    "/Mox-Tessor_Setting", "/Mox-Tessor_sm1", "/Mox-Tessor_sm2", "/Mox-Tessor_sm3",
    "/Mox-Tessor_sm4",     "/Mox-Tessor_sm5", "/Mox-Tessor_sm6", "/Mox-Tessor_sm7",
    "/Mox-Tessor_sm8",     "/Mox-Tessor_sm9", "/Mox-Tessor_sm10",
};

namespace {

// Both paths begin with a slash because openHelpPage() joins them straight onto the site address.
const char *const kProductPagePath = "/product/mox-tessor/top";
const char *const kFaqPagePath = "/product/mox-tessor/faqs";

// The constructor reads and the destructor writes under this group and key, so after a change here
// the position saved earlier goes unread.
const char *const kGeometryGroup = "Window";
const char *const kGeometryKey = "geometry";

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_MainWindow),
      updateSoftware(nullptr)
{
    // setupUi() creates the widgets behind the ui pointers and, at its end, connects slots named
    // on_object_signal to the matching widgets. Such slots must not be connected again by hand, or
    // they would run twice.
    ui->setupUi(this);
    installDesktopLook(this);
    findStripWidgets();
    // The size is pinned before the geometry is restored, so a stored size cannot stretch the
    // panel.
    setFixedSize(sizeHint());

    {
        // The file also holds the update and help settings, kept as UTF-8.
        QSettings geometry(QSettings::NativeFormat, QSettings::UserScope, FILE_DIR, REG_NAME);
        // Has to come before the first read, since the codec decides how the text of the file is
        // decoded.
        geometry.setIniCodec("UTF-8");
        geometry.beginGroup(kGeometryGroup);
        // On a first run the key is missing, the byte array is empty and restoreGeometry() returns
        // false without moving the window.
        restoreGeometry(geometry.value(kGeometryKey).toByteArray());
        geometry.endGroup();
    }

    setConnectCh1_2();
    setConnectCh3_4();
    setConnectCh5_6();
    setConnectCh7_8();
    setConnectCh9_10();
    setConnectCh11_12();
    setConnectCh13_14();
    setConnectCh15_16();

    // The master fader has no channel number in its name, so the loop in setConnectPair() cannot
    // reach it.
    connect(ui->label_masterFaderKnob, SIGNAL(Faderknob_Pressed(QMouseEvent*)),
            this, SLOT(masterFaderKnob_Pressed(QMouseEvent*)));
    connect(ui->label_masterFaderKnob, SIGNAL(Faderknob_Moved(QMouseEvent*)),
            this, SLOT(masterFaderKnob_Moved(QMouseEvent*)));
    connect(ui->label_masterFaderKnob, SIGNAL(Faderknob_DoubleClicked()),
            this, SLOT(masterFaderKnob_DoubleClicked()));

    setConnectEQ();
    setConnectCompressor();
    setConnectRename();

    connect(ui->actionUpdate, SIGNAL(triggered()), this, SLOT(doUpdate()));
    ui->actionUpdate->setEnabled(false);

    // The timers start here but tick only while an event loop runs, and main() enters it after the
    // constructor has returned.
    connect(&timer1000ms, SIGNAL(timeout()), this, SLOT(timerInterrupt_1000ms()));
    timer1000ms.start(1000);
    connect(&timer100ms, SIGNAL(timeout()), this, SLOT(timerInterrupt_100ms()));
    timer100ms.start(100);
    connect(&timer10ms, SIGNAL(timeout()), this, SLOT(timerInterrupt_10ms()));
    timer10ms.start(10);

    connect(ui->label_Compressor, SIGNAL(sig_changeColorComp(QString)),
            this, SLOT(slt_changeColorComp(QString)));

    connect(ui->actionClose, SIGNAL(triggered()), this, SLOT(close()));
    connect(ui->actionMinimize, SIGNAL(triggered()), this, SLOT(showMinimized()));
    connect(ui->actionSettings_Reset, SIGNAL(triggered()), this, SLOT(delSettingsFile()));

    // Runs after the connections, so signals the widgets emit while the stored state is loaded
    // already reach their slots.
    initWindowView();

    // The stored page is checked against the stack: with three pages, 0 to 2 are accepted, while
    // -1 or 3 leaves the current page as it is.
    const int page = dm.getPanelIndex();
    if (page >= 0 && page < ui->stackedWidget->count())
        ui->stackedWidget->setCurrentIndex(page);

    fillInformationLabels();

    ui->label_BufferSizeDisp->hide();
    ui->label_AudioPeformance->hide();
    ui->hS_BufferSize->hide();

    setOutputMenuFont();
    setMacTextFont();

    updateSoftware = new UpdateSoftware();
}

// The inner block ends the QSettings object, which writes its data out, before anything is
// deleted. The checker has no Qt parent, so it is deleted by hand. Deleting ui frees only the
// struct of pointers; the widgets are children of the window and go with the base class.
MainWindow::~MainWindow()
{
    {
        QSettings geometry(QSettings::NativeFormat, QSettings::UserScope, FILE_DIR, REG_NAME);
        geometry.setIniCodec("UTF-8");
        geometry.beginGroup(kGeometryGroup);
        geometry.setValue(kGeometryKey, saveGeometry());
        geometry.endGroup();
    }
    delete updateSoftware;
    delete ui;
}

void MainWindow::mousePressEvent(QMouseEvent *)
{
}

// With Qt's default setting the program ends when its last window closes, so a window left open by
// the checker would keep it running. That is why closeAll() comes before the event is accepted.
void MainWindow::closeEvent(QCloseEvent *event)
{
    updateSoftware->closeAll();
    event->accept();
}

// The 25 connections of one pair's strips: both mono faders and the linked
// fader, then both mono pan knobs and the two linked ones.
void MainWindow::setConnectPair(int odd)
{
    // For odd = 3 this gives "4" and "3_4", so the faders are looked up as label_faderKnob3,
    // label_faderKnob4 and label_faderKnob3_4.
    const QString even = QString::number(odd + 1);
    const QString pair = QString::number(odd) + "_" + even;

    // SLOT() takes only literal text, so the lambda builds the same string itself: the digit from
    // QSLOT_CODE, then the signature, as in 1faderKnob3_Pressed(QMouseEvent*). The match is made
    // at run time, so a misspelt name gives a warning and a dead control, not a compile error.
    auto bind = [this](const QString &object, const char *signal, const QString &slot) {
        QObject *sender = findChild<QObject *>(object);
        connect(sender, signal, this, (QByteArray::number(QSLOT_CODE) + slot.toLatin1()).constData());
    };
    for (const QString &k : {QString::number(odd), even, pair}) {
        const QString object = "label_faderKnob" + k;
        bind(object, SIGNAL(Faderknob_Pressed(QMouseEvent*)),
             "faderKnob" + k + "_Pressed(QMouseEvent*)");
        bind(object, SIGNAL(Faderknob_Moved(QMouseEvent*)),
             "faderKnob" + k + "_Moved(QMouseEvent*)");
        bind(object, SIGNAL(Faderknob_DoubleClicked()), "faderKnob" + k + "_DoubleClicked()");
    }
    // The linked page has a left and a right pan knob, hence four names per pair, such as 3, 4,
    // 3_4_L and 3_4_R. With a release signal as well, they make sixteen connections beside the
    // nine for the faders.
    for (const QString &k : {QString::number(odd), even, pair + "_L", pair + "_R"}) {
        const QString object = "label_panKnob" + k;
        bind(object, SIGNAL(panknob_Pressed(QMouseEvent*)),
             "panKnob" + k + "_Pressed(QMouseEvent*)");
        bind(object, SIGNAL(panknob_Moved(QMouseEvent*)),
             "panKnob" + k + "_Moved(QMouseEvent*)");
        bind(object, SIGNAL(panknob_Released()), "panKnob" + k + "_Released()");
        bind(object, SIGNAL(panknob_DoubleClicked()), "panKnob" + k + "_DoubleClicked()");
    }
}

void MainWindow::setConnectCh1_2() { setConnectPair(1); }
void MainWindow::setConnectCh3_4() { setConnectPair(3); }
void MainWindow::setConnectCh5_6() { setConnectPair(5); }
void MainWindow::setConnectCh7_8() { setConnectPair(7); }
void MainWindow::setConnectCh9_10() { setConnectPair(9); }
void MainWindow::setConnectCh11_12() { setConnectPair(11); }
void MainWindow::setConnectCh13_14() { setConnectPair(13); }
void MainWindow::setConnectCh15_16() { setConnectPair(15); }

void MainWindow::setConnectEQ()
{
    // Plain QLabel pointers are enough although QLabel has no dialknob signals: a text-based
    // connect() looks the signal up in the object's real class at run time. Setting doubleClick
    // for another knob also needs a slot of the matching name in the class.
    const struct { QLabel *knob; const char *stem; bool doubleClick; } knobs[] = {
        {ui->label_HighGainKnob, "highGainKnob", true},
        {ui->label_HighMidGainKnob, "highMidGainKnob", true},
        {ui->label_LowMidGainKnob, "lowMidGainKnob", true},
        {ui->label_LowGainKnob, "lowGainKnob", true},
        {ui->label_HighFreqKnob, "highFreqKnob", false},
        {ui->label_HighMidFreqKnob, "highMidFreqKnob", false},
        {ui->label_LowMidFreqKnob, "lowMidFreqKnob", false},
        {ui->label_LowFreqKnob, "lowFreqKnob", false},
        {ui->label_HighMidQKnob, "highMidQKnob", false},
        {ui->label_LowMidQKnob, "lowMidQKnob", false},
    };
    for (const auto &k : knobs) {
        const QByteArray stem = QByteArray::number(QSLOT_CODE) + k.stem;
        connect(k.knob, SIGNAL(dialknob_Pressed(QMouseEvent*)), this, (stem + "_Pressed(QMouseEvent*)").constData());
        connect(k.knob, SIGNAL(dialknob_Moved(QMouseEvent*)), this, (stem + "_Moved(QMouseEvent*)").constData());
        if (k.doubleClick)
            connect(k.knob, SIGNAL(dialknob_DoubleClicked()), this, (stem + "_DoubleClicked()").constData());
    }
    connect(&controller, SIGNAL(signal_setLowCutFilterEnable()), this, SLOT(setLowCutFilterEnable()));
    connect(&controller, SIGNAL(signal_setLowCutFilterDisable()), this, SLOT(setLowCutFilterDisable()));
    connect(&controller, SIGNAL(signal_doEqualizerRepaint()), this, SLOT(doEqualizerRepaint()));
}

void MainWindow::setConnectCompressor()
{
    // There is no double-click column because the class declares no such slots for the compressor
    // knobs.
    const struct { QLabel *knob; const char *stem; } knobs[] = {
        {ui->label_ThresholdKnob, "thresholdKnob"},
        {ui->label_GainKnob, "gainKnob"},
        {ui->label_RatioKnob, "ratioKnob"},
        {ui->label_AttackKnob, "attackKnob"},
        {ui->label_ReleaseKnob, "releaseKnob"},
    };
    for (const auto &k : knobs) {
        const QByteArray stem = QByteArray::number(QSLOT_CODE) + k.stem;
        connect(k.knob, SIGNAL(dialknob_Pressed(QMouseEvent*)), this, (stem + "_Pressed(QMouseEvent*)").constData());
        connect(k.knob, SIGNAL(dialknob_Moved(QMouseEvent*)), this, (stem + "_Moved(QMouseEvent*)").constData());
    }
    connect(&controller, SIGNAL(signal_doCompressorRepaint()), this, SLOT(doCompressorRepaint()));
}

void MainWindow::setConnectRename()
{
    // Three kinds by ten scenes make thirty menu actions: load with s = 4 ties actionLoad_4 to
    // loadSceneMemory4().
    for (const char *what : {"rename", "save", "load"}) {
        const QString action = QString(what) == "rename" ? "actionRename_"
                             : QString(what) == "save"   ? "actionSave_"
                                                         : "actionLoad_";
        for (int s = 1; s <= 10; ++s) {
            QAction *a = findChild<QAction *>(action + QString::number(s));
            const QByteArray slot = QByteArray::number(QSLOT_CODE) + what + "SceneMemory"
                                  + QByteArray::number(s) + "()";
            connect(a, SIGNAL(triggered()), this, slot.constData());
        }
    }
}

void MainWindow::setOutputMenuFont()
{
    QFont font("Lucida Grande", 10);
    for (int n = 1; n <= 8; ++n)
        findChild<QWidget *>("cB_LineOut" + QString::number(n))->setFont(font);
}

void MainWindow::setMacTextFont()
{
    // 75 is the value of QFont::Bold on the 0 to 99 weight scale.
    QFont nameFont("Lucida Grande", 13, 75);
    for (int n = 1; n <= 16; ++n)
        findChild<QWidget *>("lineEdit_ch" + QString::number(n))->setFont(nameFont);

    QFont infoFont("Lucida Grande", 16);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->label_DriverVersion, ui->label_IntDriverVersion, ui->label_FirmVersion,
             ui->label_IntFirmVersion, ui->label_Device, ui->label_IntDevice,
             ui->label_SampleRate, ui->label_IntSampleRate, ui->label_OrvaneURL})
        w->setFont(infoFont);

    QFont lineFont("Lucida Grande", 12);
    ui->label_Interface_App->setFont(lineFont);
    // The shift is relative to where the label stands now, so a second call would move both labels
    // another 10 pixels down.
    ui->label_Interface_App->move(ui->label_Interface_App->x(), ui->label_Interface_App->y() + 10);
    ui->label_Interface_Halvik->setFont(lineFont);
    ui->label_Interface_Halvik->move(ui->label_Interface_Halvik->x(),
                                     ui->label_Interface_Halvik->y() + 10);
    ui->label_Interface_Asio->hide();
}

void MainWindow::doUpdate()
{
    // Disabled before the check begins, so the menu cannot start a second one on top of it.
    ui->actionUpdate->setEnabled(false);
    dm.setDoNotUpdateSoftDialog(QString());
    dm.setDoNotUpdateFirmDialog(QString());
    updateSoftware->checkSoftwareUpdate();
}

void MainWindow::openHelpPage(const char *path)
{
    // The maker's sites are settings shared with the update checker.
    const UpdateSettings settings = loadUpdateSettings();
    // QLocale() is the default locale, which follows the system unless the program sets another.
    // Every language but Japanese gets the English site.
    const bool japanese = QLocale().language() == QLocale::Japanese;
    const QString site = japanese ? settings.japaneseSite : settings.englishSite;
    QDesktopServices::openUrl(QUrl(site + path, QUrl::TolerantMode));
}

void MainWindow::on_actionProduct_Information_triggered()
{
    openHelpPage(kProductPagePath);
}

void MainWindow::on_actionFAQs_triggered()
{
    openHelpPage(kFaqPagePath);
}
