// The update checker's network and installation worker. It lives on the
// update thread and does no window work: it fetches the update information
// document once, downloads an update file, unpacks it, "mounts" the image it
// holds (unpacks it under the volumes folder), checks the signature of the
// firmware updater or the panel package and opens it.
#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <functional>

#include "updatesettings.h"

class QFile;
class QNetworkAccessManager;
class QTemporaryDir;
class QTimer;

class UpdateInformation : public QObject
{
    Q_OBJECT

public:
    explicit UpdateInformation(QObject *parent = nullptr);
    ~UpdateInformation() override;

    // Set before the worker moves to the update thread.
    void setSettings(const UpdateSettings &settings);

    // Trust anchors added to the configuration of each request this worker
    // makes, besides the system's. Only the tests' local server needs one;
    // certificate errors are never ignored.
    static void setExtraCaCertificates(const QList<QSslCertificate> &certificates);

    // Called on the update thread with the path of the checked item, after
    // its signature check and before it is started or handed on. Only the
    // tests set it, to change the file in between.
    using CheckedHook = std::function<void(const QString &item)>;
    static void setCheckedHook(CheckedHook hook);

    // A download stops after this long without progress.
    static constexpr int kInactivityMs = 60000;
    // The information document is a few kB; a reply longer than this is no
    // document of ours and is refused as it arrives.
    static constexpr qint64 kMaxDocumentBytes = qint64(1) << 20;
    // Update files are tens of MB; a download longer than this is refused as
    // it arrives.
    static constexpr qint64 kMaxDownloadBytes = qint64(1) << 30;
    // The progress reported while the server does not tell the download's size.
    static constexpr int kUnknownProgress = -1;

    // Lowers the download cap below kMaxDownloadBytes (the tests' floods);
    // set before the worker moves to the update thread.
    void setDownloadLimit(qint64 bytes);

signals:
    void finishedInformation(QString str);
    void startedDownloadFile();
    void finishedDownloadFile();
    void progressValueChanged(int percent);
    void errorDownloadFile();

public slots:
    void downloadInformation();
    void downloadFile(QString url);
    void cancelDownload();
    void timeoutDownload();
    // Drops the network objects on the update thread before it ends.
    void shutdown();

private slots:
    void replyFinishedInfo(QNetworkReply *reply);
    void replyFinishedFileDownload(QNetworkReply *reply);
    void replyDownloadProgress(qint64 received, qint64 total);

private:
    void unpackDownload(const QString &folder);
    void mountImage(const QString &imagePath);
    void openUpdate(const QString &volumeRoot);
    bool openDownloadTarget();
    bool writeArrived(QNetworkReply *reply);
    void refuseDownload(QNetworkReply *reply);
    void dropDownloadTarget();

    QNetworkAccessManager *networkManager;
    QTemporaryDir *tempDir;
    QPointer<QNetworkReply> downloadReply;
    QTimer *inactivityTimer;
    bool timedOut;
    bool isExe;
    bool isDmg;
    QByteArray informationBody; // the document as far as it has arrived
    QFile *downloadTarget;      // the download's file in tempDir, written as it arrives
    qint64 downloadLimit;
    bool refused;               // the download was stopped for its answer, not by the user
    UpdateSettings settings;
};
