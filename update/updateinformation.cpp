#include "updateinformation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include "safeunzip.h"
#include "signaturecheck.h"

namespace {

// Names on a mounted image: the firmware updater on a firmware image, the
// panel's package on a software image.
const char *const kFirmwareApp = "dmg/Mox-Tessor_firmware.app";
const char *const kSoftwarePackage = "Mox-Tessor/Mox-Tessor.pkg";
const char *const kPackageOpener = "xdg-open";

QMutex extraCaLock;
QList<QSslCertificate> extraCa;
UpdateInformation::CheckedHook checkedHook;

// How much a reply may hold in the network layer before we read it, so a
// large answer waits in the socket rather than in memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // Redirects are never followed: their answer is no 200, so it is refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    {
        QMutexLocker lock(&extraCaLock);
        if (!extraCa.isEmpty())
            conf.addCaCertificates(extraCa);
    }
    request.setSslConfiguration(conf);
    return request;
}

// Writes bytes as name into a fresh folder of its own (owner only) and gives
// the file's path, or an empty one. The folder stays: the started program
// outlives the panel.
QString writePrivateCopy(const QString &name, const QByteArray &bytes, bool executable)
{
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("Mox-Tessor-checked-XXXXXX")));
    if (!folder.isValid())
        return QString();
    QFile file(folder.filePath(name));
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | (executable ? QFileDevice::ExeOwner : QFileDevice::Permissions());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(owner)
        || file.write(bytes) != bytes.size() || !file.flush())
        return QString();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return QString();
    folder.setAutoRemove(false);
    return file.fileName();
}

bool isHttpsAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Only a whole answer counts: a redirect, a part of a file or an error page
// is never taken for the document or the download.
bool isWholeAnswer(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// Whether the answer's head can be taken: a whole answer that does not
// announce more than limit bytes.
bool acceptableHead(const QNetworkReply *reply, qint64 limit)
{
    if (!isWholeAnswer(reply))
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return !length.isValid() || length.toLongLong() <= limit;
}

// Appends what has arrived to body; false once body would pass limit.
bool takeArrived(QNetworkReply *reply, QByteArray *body, qint64 limit)
{
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return true;
    if (body->size() + available > limit)
        return false;
    body->append(reply->read(available));
    return true;
}

} // namespace

UpdateInformation::UpdateInformation(QObject *parent)
    : QObject(parent),
      networkManager(nullptr),
      tempDir(nullptr),
      inactivityTimer(nullptr),
      timedOut(false),
      isExe(false),
      isDmg(false),
      downloadTarget(nullptr),
      downloadLimit(kMaxDownloadBytes),
      refused(false)
{
}

UpdateInformation::~UpdateInformation()
{
    delete downloadTarget;
    delete inactivityTimer;
    delete tempDir;
    delete networkManager;
}

void UpdateInformation::shutdown()
{
    cancelDownload();
    delete inactivityTimer;
    inactivityTimer = nullptr;
    delete networkManager;
    networkManager = nullptr;
}

void UpdateInformation::setSettings(const UpdateSettings &s)
{
    settings = s;
}

void UpdateInformation::setDownloadLimit(qint64 bytes)
{
    downloadLimit = qMin(bytes, kMaxDownloadBytes);
}

void UpdateInformation::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    QMutexLocker lock(&extraCaLock);
    extraCa = certificates;
}

void UpdateInformation::setCheckedHook(CheckedHook hook)
{
    QMutexLocker lock(&extraCaLock);
    checkedHook = std::move(hook);
}

void UpdateInformation::downloadInformation()
{
    if (networkManager)
        return; // once per run
    networkManager = new QNetworkAccessManager();
    const QUrl url = informationUrl(settings.host);
    if (url.isEmpty())
        return; // a host setting we cannot use counts as a failed request
    // Each reply goes to its own handler, so a download that ends before the
    // document is never taken for it (nor the other way round).
    QNetworkReply *reply = networkManager->get(makeRequest(url));
    reply->setReadBufferSize(kReadBufferBytes);
    // The document is read as it arrives and refused as soon as its head or
    // its length says it is none of ours; a refused document is a failed one.
    informationBody.clear();
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        if (reply->isRunning() && !acceptableHead(reply, kMaxDocumentBytes))
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->isRunning() && !takeArrived(reply, &informationBody, kMaxDocumentBytes))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinishedInfo(reply); });
}

void UpdateInformation::replyFinishedInfo(QNetworkReply *reply)
{
    reply->deleteLater();
    QByteArray body;
    body.swap(informationBody);
    if (reply->error() != QNetworkReply::NoError || !isWholeAnswer(reply)
        || !takeArrived(reply, &body, kMaxDocumentBytes))
        return;
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    emit finishedInformation(QString::fromUtf8(body));
}

void UpdateInformation::downloadFile(QString url)
{
    if (downloadReply && downloadReply->isRunning())
        return; // one download at a time
    isExe = url.endsWith(QLatin1String("exe"), Qt::CaseInsensitive);
    isDmg = url.endsWith(QLatin1String("dmg"), Qt::CaseInsensitive);

    // The address comes from the downloaded document: only https, with the
    // server's certificate checked, may bring an update in.
    const QUrl address(url, QUrl::TolerantMode);
    if (!networkManager || !isHttpsAddress(address) || !openDownloadTarget()) {
        emit errorDownloadFile();
        return;
    }

    delete inactivityTimer;
    inactivityTimer = new QTimer(this);
    inactivityTimer->setSingleShot(true);
    timedOut = false;
    connect(inactivityTimer, &QTimer::timeout, this, &UpdateInformation::timeoutDownload);
    inactivityTimer->start(kInactivityMs);

    refused = false;
    QNetworkReply *reply = networkManager->get(makeRequest(address));
    reply->setReadBufferSize(kReadBufferBytes);
    downloadReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateInformation::replyDownloadProgress);
    // Refused at its head when it is no whole answer or announces too much,
    // and while it arrives once it grows past the cap.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply->isRunning() && !acceptableHead(reply, downloadLimit))
            refuseDownload(reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->isRunning() && !writeArrived(reply))
            refuseDownload(reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinishedFileDownload(reply); });
    emit startedDownloadFile();
}

void UpdateInformation::replyDownloadProgress(qint64 received, qint64 total)
{
    if (total == 0)
        return;
    // A server that does not tell the size (total -1) gets no made-up percentage.
    emit progressValueChanged(total < 0 ? kUnknownProgress : static_cast<int>(received * 100 / total));
    if (inactivityTimer)
        inactivityTimer->start(kInactivityMs);
}

void UpdateInformation::cancelDownload()
{
    if (downloadReply && downloadReply->isRunning())
        downloadReply->abort();
}

void UpdateInformation::timeoutDownload()
{
    timedOut = true;
    cancelDownload();
}

void UpdateInformation::replyFinishedFileDownload(QNetworkReply *reply)
{
    emit finishedDownloadFile();
    if (inactivityTimer) {
        disconnect(inactivityTimer, &QTimer::timeout, this, &UpdateInformation::timeoutDownload);
        delete inactivityTimer;
        inactivityTimer = nullptr;
    }
    reply->deleteLater();

    const bool cancelled =
        reply->error() == QNetworkReply::OperationCanceledError && !timedOut && !refused;
    const bool complete = reply->error() == QNetworkReply::NoError && !refused && isWholeAnswer(reply)
                          && downloadTarget && writeArrived(reply) && downloadTarget->pos() > 0;
    if (!complete) {
        // Nothing half downloaded or refused stays behind.
        dropDownloadTarget();
        if (!cancelled)
            emit errorDownloadFile();
        return;
    }
    // Written unbuffered, so every byte is on disk already.
    const QString name = QFileInfo(downloadTarget->fileName()).fileName();
    delete downloadTarget;
    downloadTarget = nullptr;
    const QString folder = tempDir->path();
    QDir::setCurrent(folder);

    delete tempDir;
    tempDir = nullptr;
    if (isDmg)
        mountImage(QDir(folder).filePath(name));
    else
        unpackDownload(folder);
}

// A fresh folder of our own (random name, owner only) for every download,
// holding the file that takes the download as it arrives. After a whole
// download it stays, as the installer may still need what it holds.
bool UpdateInformation::openDownloadTarget()
{
    dropDownloadTarget();
    tempDir = new QTemporaryDir();
    tempDir->setAutoRemove(false);
    if (tempDir->isValid()) {
        const QString name = isExe ? QStringLiteral("temp.exe") : isDmg ? QStringLiteral("temp.dmg") : QStringLiteral("temp.zip");
        downloadTarget = new QFile(QDir(tempDir->path()).filePath(name));
        // Unbuffered: what arrived is on disk, not held here.
        if (downloadTarget->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
    }
    dropDownloadTarget();
    return false;
}

// Writes what has arrived to the download's file; false when that fails or
// the file would grow past the cap.
bool UpdateInformation::writeArrived(QNetworkReply *reply)
{
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return true;
    if (!downloadTarget || downloadTarget->pos() + available > downloadLimit)
        return false;
    const QByteArray chunk = reply->read(available);
    return downloadTarget->write(chunk) == chunk.size();
}

void UpdateInformation::refuseDownload(QNetworkReply *reply)
{
    refused = true;
    reply->abort();
}

// Removes the download's folder with whatever part of the file it holds.
void UpdateInformation::dropDownloadTarget()
{
    delete downloadTarget;
    downloadTarget = nullptr;
    if (tempDir && tempDir->isValid())
        tempDir->remove();
    delete tempDir;
    tempDir = nullptr;
}

void UpdateInformation::unpackDownload(const QString &folder)
{
    const QDir dir(folder);
    const QString archive = dir.filePath(QStringLiteral("temp.zip"));
    QString why;
    // An exe download has no temp.zip, so it fails here like a bad archive.
    const bool unpacked = QFileInfo::exists(archive) && safeUnzip(archive, folder, &why);
    QFile::remove(archive);
    if (!unpacked) {
        emit errorDownloadFile();
        return;
    }
    const QFileInfoList images =
        dir.entryInfoList({QStringLiteral("*.dmg")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    if (images.isEmpty()) {
        emit errorDownloadFile();
        return;
    }
    mountImage(images.first().absoluteFilePath());
}

void UpdateInformation::mountImage(const QString &imagePath)
{
    // Each image gets a fresh private folder under the volumes folder, so a
    // volume left from an earlier update is never opened by mistake.
    QDir volumes(settings.volumesFolder);
    if (settings.volumesFolder.isEmpty() || !volumes.mkpath(QStringLiteral("."))) {
        emit errorDownloadFile();
        return;
    }
    // A refused image takes its folder with it; only a whole volume stays.
    QTemporaryDir mount(volumes.filePath(QStringLiteral("volume-XXXXXX")));
    QString why;
    if (!mount.isValid() || !safeUnzip(imagePath, mount.path(), &why)) {
        emit errorDownloadFile();
        return;
    }
    mount.setAutoRemove(false);
    openUpdate(mount.path());
}

void UpdateInformation::openUpdate(const QString &volumeRoot)
{
    const QDir root(volumeRoot);
    const QString app = root.filePath(QLatin1String(kFirmwareApp));
    const bool firmware = QFileInfo::exists(app);
    const QString item = firmware ? app : root.filePath(QLatin1String(kSoftwarePackage));

    // Nothing is opened or run unless the maker's key signed it, and what is
    // started is a copy of exactly the bytes that were checked, in a folder
    // nothing else may write: the volume's file may change after the check.
    QByteArray checked;
    if (!readSignedFile(item, settings.publicKey, &checked)) {
        emit errorDownloadFile();
        return;
    }
    const QString copy = writePrivateCopy(QFileInfo(item).fileName(), checked, firmware);
    if (copy.isEmpty()) {
        emit errorDownloadFile();
        return;
    }

    // Called outside the lock, so a hook may itself set certificates.
    CheckedHook hook;
    {
        QMutexLocker lock(&extraCaLock);
        hook = checkedHook;
    }
    if (hook)
        hook(item);

    // The updater still runs in its volume's folder, beside what came with it.
    const bool started = firmware ? QProcess::startDetached(copy, {}, QFileInfo(item).path())
                                  : QProcess::startDetached(QLatin1String(kPackageOpener), {copy});
    if (!started) {
        emit errorDownloadFile();
        return;
    }
    // The installer takes over; the panel must not hold the unit meanwhile.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}
