// The update checker: fetches the update information document once per run
// (through its worker on the update thread), shows the maker's news, offers
// newer panel software or unit firmware, remembers the user's
// do-not-show-again choices and runs the download window. Lives on the GUI
// thread; the main window creates it last and deletes it.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include "informationbox.h"
#include "updateinformation.h"

class QProgressBar;
class QPushButton;
class QThread;

// Where the update dialogue stands.
enum UpdateStage {
    SoftwareStageOpen = 0, // software check, box or download under way
    FirmwareStageOpen = 1, // firmware box or download under way
    SoftwareStageDone = 2, // waiting for the firmware check's conditions
    AllDone = 3,           // both done, or a download was cancelled or failed
};

class UpdateSoftware : public QObject
{
    Q_OBJECT

public:
    explicit UpdateSoftware(QObject *parent = nullptr);
    ~UpdateSoftware() override;

    // Closes the update windows and stops a running download.
    void closeAll();
    // Runs the software stage against the document already held.
    void checkSoftwareUpdate();
    // Runs the firmware stage once the right unit reports a firmware version.
    void checkFirmwareInformation(QString *deviceName);
    // Whether the main window's "Update" entry may be enabled.
    bool querySoftUpdate() const;

signals:
    void readiedDownloadFile(QString url);
    void stopDownload();

public slots:
    void saveInformation(QString str);
    void openDownloadFileInfo();
    void closeDownloadFileInfo();

private slots:
    void decideClickedSoftware();
    void decideClickedFirmware();
    void decideClickedInformation();
    void cancelSoftware();
    void cancelFirmware();
    void cancelDownload();
    void showMsgBoxError();
    void enableCanselButton(int);
    void showDownloadProgress(int percent);

private:
    void showInformationMassage();
    bool checkVersion(const QString *current, const QString *major, const QString *minor);
    static bool suppressed(const QString &stored, const QString &major, const QString &minor);
    void announcedVersion(const char *majorKey, const char *minorKey, QString *major, QString *minor) const;
    QString downloadAddress(const char *japaneseKey, const char *englishKey) const;

    int language;
    UpdateInformation worker;
    QThread *workerThread;
    QMessageBox errorBox;
    InformationBox softwareBox;
    InformationBox firmwareBox;
    InformationBox newsBox;
    QWidget *downloadWindow;
    QPushButton *cancelButton;
    QProgressBar *progressBar;
    QJsonDocument document;
    QJsonObject versionObject;
    QString newsText;
    QString latestSoftwareVersion;
    QString latestFirmwareVersion;
    int stage;
};
