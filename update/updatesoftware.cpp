/*
 * Drives the update dialogs and leaves network work to a worker on its own thread. The worker's
 * document arrives in saveInformation, which shows the news and compares the announced software
 * version with the installed one; firmware is compared separately, in checkFirmwareInformation,
 * for a given device name. Accepting an offer emits readiedDownloadFile, and the worker's signals
 * then open, update and close the progress window. The shared stage field orders these steps: a
 * firmware offer needs SoftwareStageDone, so it waits while the software offer is open.
 */
#include "updatesoftware.h"

#include <QJsonValue>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QThread>

#include "datamanager.h"
#include "updatetexts.h"

namespace {

// Key of the object in the document's root that holds the versions, addresses and messages read
// below.
const QString JSON_VERSION = QStringLiteral("Mox-Tessor_version1");
const QString CORRECT_DEVICE_NAME = QStringLiteral("Mox-Tessor");

const char *const kSoftwareMajor = "mac_software_version_major";
const char *const kSoftwareMinor = "mac_software_version_minor";
const char *const kFirmwareMajor = "firmware_version_major";
const char *const kFirmwareMinor = "firmware_version_minor";
const char *const kSoftwareUrlJa = "mac_software_url_ja";
const char *const kSoftwareUrlEn = "mac_software_url_en";
const char *const kFirmwareUrlJa = "mac_firmware_url_ja";
const char *const kFirmwareUrlEn = "mac_firmware_url_en";
const char *const kMessages = "messages";

// The download window's sheet has no selector, so it also applies to the window's children; each
// child therefore names its own background image.
const char *const kChildStyle = "color: white; background-image: url(:/Resource/trans.png);";
const char *const kCancelStyle = "color: black; background-image: url(:/Resource/trans.png);";
const char *const kDownloadStyle = "color: white; background-image: url(:/Resource/update/Download_250x100.png)";

// One character of a version text as a number; anything else counts as 0.
int digitAt(const QString &text, int pos)
{
    return text.mid(pos, 1).toInt();
}

// Reads up to two characters: "1.05" at 2 gives 5, and so does "1.5", because the text ends there.
// Characters that do not form a number give 0.
int twoDigitsAt(const QString &text, int pos)
{
    return text.mid(pos, 2).toInt();
}

void setUpBox(InformationBox &box, const Translation &t, const QString &title, const QString &okText)
{
    box.setWindowTitle(title);
    box.okButton->setText(okText);
    box.noButton->setText(t.updateLater);
    box.dontShowCheckBox->setText(t.doNotShow);
}

} // namespace

UpdateSoftware::UpdateSoftware(QObject *parent)
    : QObject(parent),
      language(kRowEnglish),
      workerThread(nullptr),
      downloadWindow(nullptr),
      cancelButton(nullptr),
      progressBar(nullptr),
      stage(SoftwareStageOpen)
{
    const UpdateSettings settings = loadUpdateSettings();
    worker.setSettings(settings);
    workerThread = new QThread();
    // The settings are handed over before this move, while the worker still belongs to the calling
    // thread; later requests reach it as queued calls.
    worker.moveToThread(workerThread);
    connect(&worker, SIGNAL(finishedInformation(QString)), this, SLOT(saveInformation(QString)));
    workerThread->start(QThread::InheritPriority);
    // The worker now lives on the other thread, so this is queued until that thread's event loop
    // runs. Its answer is queued back in turn, so saveInformation cannot run before this
    // constructor has set up the boxes.
    QMetaObject::invokeMethod(&worker, "downloadInformation", Qt::AutoConnection);

    language = translationRow(QLocale().language());
    const Translation &t = trans[language];

    setUpBox(softwareBox, t, t.updateInfoTitle, t.updateNow);
    connect(softwareBox.okButton, SIGNAL(clicked()), this, SLOT(decideClickedSoftware()));
    connect(softwareBox.noButton, SIGNAL(clicked()), this, SLOT(cancelSoftware()));
    setUpBox(firmwareBox, t, t.updateInfoTitle, t.updateNow);
    connect(firmwareBox.okButton, SIGNAL(clicked()), this, SLOT(decideClickedFirmware()));
    connect(firmwareBox.noButton, SIGNAL(clicked()), this, SLOT(cancelFirmware()));
    setUpBox(newsBox, t, t.latestInfoTitle, t.ok);
    connect(newsBox.okButton, SIGNAL(clicked()), this, SLOT(decideClickedInformation()));
    newsBox.noButton->close();
    // The box is opened with show(), which returns at once, so the software check goes on while
    // this box keeps input from the application's other windows.
    newsBox.setWindowModality(Qt::ApplicationModal);

    const QString site = language == kRowJapanese ? settings.japaneseSite : settings.englishSite;
    errorBox.setIcon(QMessageBox::Warning);
    errorBox.setWindowTitle(t.updateInfoTitle);
    errorBox.setTextFormat(Qt::RichText);
    errorBox.setStandardButtons(QMessageBox::Ok);
    errorBox.setText(t.downloadErrorText + siteLink(site));

    connect(&worker, SIGNAL(errorDownloadFile()), this, SLOT(showMsgBoxError()));
    connect(this, SIGNAL(readiedDownloadFile(QString)), &worker, SLOT(downloadFile(QString)));
    connect(&worker, SIGNAL(startedDownloadFile()), this, SLOT(openDownloadFileInfo()));
    connect(&worker, SIGNAL(finishedDownloadFile()), this, SLOT(closeDownloadFileInfo()));
    connect(this, SIGNAL(stopDownload()), &worker, SLOT(cancelDownload()));
}

// The order matters: shutdown needs the update thread's event loop still running, and the blocking
// call would deadlock if made from that thread itself. The worker member is destroyed after this
// body, when its thread has ended.
UpdateSoftware::~UpdateSoftware()
{
    // The worker's network objects belong to the update thread; let it drop
    // them there before the thread ends.
    QMetaObject::invokeMethod(&worker, "shutdown", Qt::BlockingQueuedConnection);
    workerThread->exit(0);
    workerThread->wait();
    delete workerThread;
    delete downloadWindow;
}

void UpdateSoftware::closeAll()
{
    softwareBox.close();
    firmwareBox.close();
    newsBox.close();
    emit stopDownload();
}

// Text that is not valid JSON gives an empty versionObject: no news is shown, the announced
// version reads as 0.00, which is never newer, and stage ends at SoftwareStageDone.
void UpdateSoftware::saveInformation(QString str)
{
    document = QJsonDocument::fromJson(str.toUtf8());
    versionObject = document.object().value(JSON_VERSION).toObject();
    showInformationMassage();
    checkSoftwareUpdate();
}

// Messages are keyed by English language names such as "Japanese", with "English" as the fallback.
// The whole text is compared with the dismissed one, so changed news appears again.
void UpdateSoftware::showInformationMassage()
{
    const QJsonObject messages = versionObject.value(QLatin1String(kMessages)).toObject();
    newsText = messages.value(QLocale::languageToString(QLocale().language())).toString();
    if (newsText.isEmpty())
        newsText = messages.value(QStringLiteral("English")).toString();
    if (newsText.isEmpty() || newsText == dm.getDoNotUpdateInfoDialog())
        return;

    QTextBrowser *area = newsBox.textMessage;
    area->setText(QStringLiteral(" "));
    QTextCursor cursor = area->textCursor();
    cursor.movePosition(QTextCursor::Start);
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(18, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(format);
    // The new block takes over the fixed line height set on the first one, and the HTML goes into
    // it. The empty first block is removed afterwards by deleteChar, or the news would start with
    // a blank line.
    cursor.insertBlock();
    cursor.insertHtml(newsText);
    cursor.movePosition(QTextCursor::Start);
    cursor.deleteChar();
    newsBox.show();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
}

// True only if the announced version is strictly newer. The current text has its minor part at
// position 2, after the dot, while the announced minor stands alone: "1.05" against "1" and "07"
// compares 1 with 1, then 5 with 7, and gives true.
bool UpdateSoftware::checkVersion(const QString *current, const QString *major, const QString *minor)
{
    const int c = digitAt(*current, 0);
    const int d = digitAt(*major, 0);
    if (c < d)
        return true;
    if (c == d)
        return twoDigitsAt(*current, 2) < twoDigitsAt(*minor, 0);
    return false;
}

// True if the user dismissed this version or a later one. With "1.07" stored, 1.07 stays hidden
// and 1.08 is offered; an empty stored text counts as 0.00.
bool UpdateSoftware::suppressed(const QString &stored, const QString &major, const QString &minor)
{
    const int announced = digitAt(major, 0);
    const int kept = digitAt(stored, 0);
    if (announced < kept)
        return true;
    if (announced == kept)
        return twoDigitsAt(minor, 0) <= twoDigitsAt(stored, 2);
    return false;
}

void UpdateSoftware::announcedVersion(const char *majorKey, const char *minorKey, QString *major,
                                      QString *minor) const
{
    *major = QString::number(versionObject.value(QLatin1String(majorKey)).toInt());
    *minor = QString::number(versionObject.value(QLatin1String(minorKey)).toInt());
    // The minor part must fill two places, since versions are read back from position 2: 1 and 5
    // become "1.05", not "1.5". A missing or non-numeric value becomes "00".
    if (minor->size() == 1)
        minor->prepend(QLatin1Char('0'));
}

QString UpdateSoftware::downloadAddress(const char *japaneseKey, const char *englishKey) const
{
    // Only Japanese systems take the Japanese address, whatever row the texts use.
    const bool japanese = QLocale().language() == QLocale::Japanese;
    return versionObject.value(QLatin1String(japanese ? japaneseKey : englishKey)).toString();
}

// While the box is open stage stays SoftwareStageOpen, which holds back the firmware offer; with
// nothing to offer it moves on to SoftwareStageDone at once.
void UpdateSoftware::checkSoftwareUpdate()
{
    stage = SoftwareStageOpen;
    const QString current = dm.getSoftwareVersion();
    QString major;
    QString minor;
    announcedVersion(kSoftwareMajor, kSoftwareMinor, &major, &minor);
    if (!checkVersion(&current, &major, &minor)) {
        stage = SoftwareStageDone;
        return;
    }
    // Kept even if the offer is suppressed below, so querySoftUpdate still reports the newer
    // version.
    latestSoftwareVersion = major + QLatin1Char('.') + minor;
    if (suppressed(dm.getDoNotUpdateSoftDialog(), major, minor)) {
        stage = SoftwareStageDone;
        return;
    }
    const Translation &t = trans[language];
    softwareBox.textMessage->setText(t.softwareReleasedText + QStringLiteral("<br>") + t.currentVersionLabel
                                     + current.left(4) + QStringLiteral("<br>") + t.latestVersionLabel
                                     + latestSoftwareVersion);
    softwareBox.show();
}

// Returns without touching stage while a precondition is unmet, so it can be called again later.
// Once the versions are compared, stage leaves SoftwareStageDone and repeated calls do nothing.
void UpdateSoftware::checkFirmwareInformation(QString *deviceName)
{
    if (versionObject.isEmpty() || stage != SoftwareStageDone || !deviceName
        || *deviceName != CORRECT_DEVICE_NAME)
        return;
    const QString current = dm.getFirmVersion();
    // A text without a leading digit would read as version 0 and make nearly any announced
    // firmware look newer.
    if (current.isEmpty() || !current.at(0).isDigit())
        return;
    QString major;
    QString minor;
    announcedVersion(kFirmwareMajor, kFirmwareMinor, &major, &minor);
    if (!checkVersion(&current, &major, &minor)) {
        stage = AllDone;
        return;
    }
    latestFirmwareVersion = major + QLatin1Char('.') + minor;
    if (suppressed(dm.getDoNotUpdateFirmDialog(), major, minor)) {
        stage = AllDone;
        return;
    }
    stage = FirmwareStageOpen;
    const Translation &t = trans[language];
    firmwareBox.textMessage->setText(t.firmwareReleasedText + QStringLiteral("<br>") + t.currentVersionLabel
                                     + current.left(4) + QStringLiteral("<br>") + t.latestVersionLabel
                                     + latestFirmwareVersion);
    firmwareBox.show();
}

// True when no offer or accepted download holds the stage open and a newer version was found, even
// one the user chose not to see.
bool UpdateSoftware::querySoftUpdate() const
{
    return (stage == SoftwareStageDone || stage == AllDone)
           && (!latestSoftwareVersion.isEmpty() || !latestFirmwareVersion.isEmpty());
}

// The stage stays open during the download, so no firmware box appears meanwhile; cancelling or an
// error moves it to AllDone.
void UpdateSoftware::decideClickedSoftware()
{
    softwareBox.close();
    stage = SoftwareStageOpen;
    emit readiedDownloadFile(downloadAddress(kSoftwareUrlJa, kSoftwareUrlEn));
}

void UpdateSoftware::decideClickedFirmware()
{
    firmwareBox.close();
    stage = FirmwareStageOpen;
    emit readiedDownloadFile(downloadAddress(kFirmwareUrlJa, kFirmwareUrlEn));
}

// Unlike cancelling a download, declining here leaves SoftwareStageDone, so the firmware can still
// be offered. The version is stored as "1.07", the layout suppressed() reads.
void UpdateSoftware::cancelSoftware()
{
    stage = SoftwareStageDone;
    softwareBox.close();
    if (softwareBox.dontShowCheckBox->isChecked())
        dm.setDoNotUpdateSoftDialog(latestSoftwareVersion);
}

void UpdateSoftware::cancelFirmware()
{
    stage = AllDone;
    firmwareBox.close();
    if (firmwareBox.dontShowCheckBox->isChecked())
        dm.setDoNotUpdateFirmDialog(latestFirmwareVersion);
}

void UpdateSoftware::decideClickedInformation()
{
    newsBox.close();
    if (newsBox.dontShowCheckBox->isChecked())
        dm.setDoNotUpdateInfoDialog(newsText);
}

// Only records the outcome; the same click also reaches the worker's cancelDownload, which stops
// the transfer.
void UpdateSoftware::cancelDownload()
{
    stage = AllDone;
}

void UpdateSoftware::showMsgBoxError()
{
    // Set before exec(), which runs its own event loop, so other slots called meanwhile already
    // see the final stage.
    stage = AllDone;
    errorBox.exec();
}

void UpdateSoftware::openDownloadFileInfo()
{
    closeDownloadFileInfo(); // never two windows for one worker
    const Translation &t = trans[language];
    // It has no parent, so this class must delete it, in closeDownloadFileInfo or the destructor.
    downloadWindow = new QWidget();

    QLabel *label = new QLabel(downloadWindow);
    label->setStyleSheet(QLatin1String(kChildStyle));
    label->setText(t.downloadingText);
    QFont font = label->font();
    font.setPointSize(11);
    label->setFont(font);
    label->setGeometry(10, 10, 230, 20);

    progressBar = new QProgressBar(downloadWindow);
    progressBar->setStyleSheet(QLatin1String(kChildStyle));
    progressBar->setRange(0, 100);
    progressBar->setGeometry(10, 40, 230, 20);

    cancelButton = new QPushButton(downloadWindow);
    cancelButton->setStyleSheet(QLatin1String(kCancelStyle));
    cancelButton->setText(t.cancel);
    cancelButton->setMinimumHeight(20);
    // Enabled by the first progress signal.
    cancelButton->setEnabled(false);
    cancelButton->setGeometry(140, 70, 100, 20);

    downloadWindow->setFixedSize(250, 100);
    downloadWindow->setStyleSheet(QLatin1String(kDownloadStyle));
    downloadWindow->setWindowTitle(t.updateInfoTitle);
    downloadWindow->setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    connect(cancelButton, SIGNAL(clicked()), this, SLOT(cancelDownload()));
    connect(cancelButton, SIGNAL(clicked()), &worker, SLOT(cancelDownload()));
    connect(&worker, SIGNAL(progressValueChanged(int)), this, SLOT(showDownloadProgress(int)));
    connect(&worker, SIGNAL(progressValueChanged(int)), this, SLOT(enableCanselButton(int)));
    downloadWindow->show();
}

void UpdateSoftware::enableCanselButton(int)
{
    // A progress signal queued before the window closed is still delivered after the disconnect,
    // when this pointer is already null.
    if (cancelButton)
        cancelButton->setEnabled(true);
}

void UpdateSoftware::showDownloadProgress(int percent)
{
    if (!progressBar)
        return;
    // While the server does not tell the size, a busy bar instead of a
    // percentage that means nothing.
    if (percent < 0) {
        progressBar->setRange(0, 0);
        return;
    }
    // Restores the percentage range in case an earlier call had switched to the busy bar.
    progressBar->setRange(0, 100);
    progressBar->setValue(percent);
}

// Does nothing without a window, so it can be called before opening one as well as at the end of a
// download.
void UpdateSoftware::closeDownloadFileInfo()
{
    if (!downloadWindow)
        return;
    disconnect(cancelButton, SIGNAL(clicked()), this, SLOT(cancelDownload()));
    disconnect(cancelButton, SIGNAL(clicked()), &worker, SLOT(cancelDownload()));
    // These connections join the worker to this object and would outlive the window; left in
    // place, each further download would add another pair and the slots would run several times
    // per signal.
    disconnect(&worker, SIGNAL(progressValueChanged(int)), this, SLOT(showDownloadProgress(int)));
    disconnect(&worker, SIGNAL(progressValueChanged(int)), this, SLOT(enableCanselButton(int)));
    downloadWindow->close();
    delete downloadWindow;
    // Deleting the window also deleted its button and bar, so the three pointers are cleared
    // together for the null checks in the progress slots.
    downloadWindow = nullptr;
    cancelButton = nullptr;
    progressBar = nullptr;
}
