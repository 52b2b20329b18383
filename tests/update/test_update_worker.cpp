// The update worker on its own thread against a local HTTPS server: the
// document fetch, downloads with progress, cancel and errors, the safe
// unpacking of archives and images, and the signature check that guards
// every start.
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "datamanager.h"
#include "safeunzip.h"
#include "signaturecheck.h"
#include "updateinformation.h"
#include "updatesettings.h"
#include "updatetestkit.h"

using namespace updtest;

// The worker reads nothing from the store, but the update library links it.
DataManager dm;

namespace {

const char *const kSmallDocument = "{\"Mox-Tessor_version1\": {}}";

// Records the worker's signals, in order, on the test's thread.
class EventLog : public QObject
{
    Q_OBJECT
public:
    QStringList events;
    QString document;
    int lastProgress = -1;
public slots:
    void info(QString s)
    {
        document = s;
        events << QStringLiteral("info");
    }
    void started() { events << QStringLiteral("started"); }
    void finished() { events << QStringLiteral("finished"); }
    void progress(int p)
    {
        lastProgress = p;
        if (!events.contains(QStringLiteral("progress")))
            events << QStringLiteral("progress");
    }
    void error() { events << QStringLiteral("error"); }
};

} // namespace

class TestUpdateWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void informationAddress_data();
    void informationAddress();
    void signature_data();
    void signature();
    void unzipRefusesUnsafeEntries_data();
    void unzipRefusesUnsafeEntries();
    void unzipUnpacksNestedFolders();

    void documentFetchedOnceUpToNul();
    void documentSizeAndStatus_data();
    void documentSizeAndStatus();
    void untrustedServerGivesNoDocument();
    void failedDocumentLeavesDownloadsWorking();
    void firmwareUpdaterStartedAfterCheck_data();
    void firmwareUpdaterStartedAfterCheck();
    void packageHandedToOpener();
    void badSignatureOpensNothing_data();
    void badSignatureOpensNothing();
    void unsafeArchiveRefusedInChain_data();
    void unsafeArchiveRefusedInChain();
    void progressThenCancelIsSilent();
    void downloadFailuresReported_data();
    void downloadFailuresReported();
    void downloadSizeLimit_data();
    void downloadSizeLimit();

private:
    void startWorker(bool trusted = true, qint64 downloadLimit = UpdateInformation::kMaxDownloadBytes);
    QStringList downloadFolders() const;
    QByteArray firmwareImage(const QByteArray &app, const QByteArray &sig) const;
    QByteArray packageImage(const QByteArray &pkg, const QByteArray &sig) const;
    QByteArray markerScript() const;

    TestCertificate cert;
    SigningKey key;
    QTemporaryDir scratch;
    QString marker;
    QString volumes;
    HttpsServer *server = nullptr;
    QThread *thread = nullptr;
    UpdateInformation *worker = nullptr;
    EventLog *log = nullptr;
};

void TestUpdateWorker::initTestCase()
{
    cert = TestCertificate::make();
    QVERIFY(!cert.certificate.isNull());
    QVERIFY(!cert.key.isNull());
    QVERIFY(scratch.isValid());
    // Downloads get their folders here, so a test can see what is left.
    QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("tmp"))));
    qputenv("TMPDIR", QFile::encodeName(scratch.filePath(QStringLiteral("tmp"))));
    // A stand-in for the desktop's opener: it notes what it was asked to open.
    const QString bin = scratch.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(scratch.filePath("opened")) + "\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
}

void TestUpdateWorker::init()
{
    marker = scratch.filePath(QStringLiteral("ran"));
    QFile::remove(marker);
    QFile::remove(scratch.filePath(QStringLiteral("opened")));
    volumes = scratch.filePath(QStringLiteral("volumes-%1").arg(QTest::currentTestFunction()))
              + QString::fromLatin1(QTest::currentDataTag());
    server = new HttpsServer(cert);
    QVERIFY(server->isListening());
}

void TestUpdateWorker::cleanup()
{
    if (worker) {
        QMetaObject::invokeMethod(worker, "shutdown", Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete worker;
        delete thread;
        worker = nullptr;
        thread = nullptr;
    }
    delete log;
    log = nullptr;
    delete server;
    server = nullptr;
    UpdateInformation::setExtraCaCertificates({});
}

QStringList TestUpdateWorker::downloadFolders() const
{
    return QDir(scratch.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

void TestUpdateWorker::startWorker(bool trusted, qint64 downloadLimit)
{
    UpdateInformation::setExtraCaCertificates(trusted ? QList<QSslCertificate>{cert.certificate}
                                                      : QList<QSslCertificate>{});
    UpdateSettings s;
    s.host = server->hostSetting();
    s.volumesFolder = volumes;
    s.publicKey = key.publicKey();
    worker = new UpdateInformation();
    worker->setSettings(s);
    worker->setDownloadLimit(downloadLimit);
    thread = new QThread();
    worker->moveToThread(thread);
    log = new EventLog();
    connect(worker, &UpdateInformation::finishedInformation, log, &EventLog::info);
    connect(worker, &UpdateInformation::startedDownloadFile, log, &EventLog::started);
    connect(worker, &UpdateInformation::finishedDownloadFile, log, &EventLog::finished);
    connect(worker, &UpdateInformation::progressValueChanged, log, &EventLog::progress);
    connect(worker, &UpdateInformation::errorDownloadFile, log, &EventLog::error);
    thread->start();
    QMetaObject::invokeMethod(worker, "downloadInformation", Qt::QueuedConnection);
}

QByteArray TestUpdateWorker::markerScript() const
{
    return "#!/bin/sh\ntouch \"" + QFile::encodeName(marker) + "\"\n";
}

QByteArray TestUpdateWorker::firmwareImage(const QByteArray &app, const QByteArray &sig) const
{
    QList<ZipEntry> e{{QStringLiteral("dmg/"), {}, ZipEntry::Folder},
                      {QStringLiteral("dmg/Mox-Tessor_firmware.app"), app, ZipEntry::File}};
    if (!sig.isNull())
        e << ZipEntry{QStringLiteral("dmg/Mox-Tessor_firmware.app.sig"), sig, ZipEntry::File};
    return makeZip(e);
}

QByteArray TestUpdateWorker::packageImage(const QByteArray &pkg, const QByteArray &sig) const
{
    return makeZip({{QStringLiteral("Mox-Tessor/Mox-Tessor.pkg"), pkg, ZipEntry::File},
                    {QStringLiteral("Mox-Tessor/Mox-Tessor.pkg.sig"), sig, ZipEntry::File}});
}

void TestUpdateWorker::informationAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url");
    const QString path = documentPath();
    QTest::newRow("name") << "www.orvane.com" << "https://www.orvane.com" + path;
    QTest::newRow("name and port") << "127.0.0.1:8443" << "https://127.0.0.1:8443" + path;
    QTest::newRow("empty") << "" << "";
    QTest::newRow("scheme") << "http://www.orvane.com" << "";
    QTest::newRow("path") << "evil.example/x" << "";
    QTest::newRow("credentials") << "user:pw@www.orvane.com" << "";
    QTest::newRow("query") << "www.orvane.com?x=1" << "";
    QTest::newRow("fragment") << "www.orvane.com#x" << "";
    QTest::newRow("bad port") << "www.orvane.com:port" << "";
}

void TestUpdateWorker::informationAddress()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    QCOMPARE(informationUrl(host).toString(), url);
}

void TestUpdateWorker::signature_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("valid");
    const QByteArray data("firmware updater");
    QTest::newRow("signed by the key") << data << 0 << true;
    QTest::newRow("other data") << data << 1 << false;
    QTest::newRow("other key") << data << 2 << false;
    QTest::newRow("short signature") << data << 3 << false;
    QTest::newRow("bad public key") << data << 4 << false;
    QTest::newRow("empty data signed") << QByteArray() << 0 << true;
}

void TestUpdateWorker::signature()
{
    QFETCH(QByteArray, data);
    QFETCH(int, how);
    QFETCH(bool, valid);
    SigningKey other;
    QByteArray sig = how == 1 ? key.sign("something else") : how == 2 ? other.sign(data) : key.sign(data);
    if (how == 3)
        sig.chop(1);
    const QByteArray pub = how == 4 ? QByteArray(31, 'x') : key.publicKey();
    QCOMPARE(verifyEd25519(data, sig, pub), valid);

    // The file form reads <file>.sig and refuses links.
    QTemporaryDir dir;
    QFile f(dir.filePath("item"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QFile s(dir.filePath("item.sig"));
    QVERIFY(s.open(QIODevice::WriteOnly));
    s.write(sig);
    s.close();
    QCOMPARE(verifySignedFile(dir.filePath("item"), pub), valid);
    QVERIFY(QFile::link(dir.filePath("item"), dir.filePath("link")));
    QVERIFY(QFile::copy(dir.filePath("item.sig"), dir.filePath("link.sig")));
    QVERIFY(!verifySignedFile(dir.filePath("link"), pub));
    QVERIFY(!verifySignedFile(dir.filePath("missing"), pub));
}

void TestUpdateWorker::unzipRefusesUnsafeEntries_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<qint64>("cap");
    const ZipEntry ok{QStringLiteral("good.txt"), "fine", ZipEntry::File};
    QTest::newRow("parent folder") << QList<ZipEntry>{ok, {QStringLiteral("../escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("parent inside a path")
        << QList<ZipEntry>{ok, {QStringLiteral("a/../../escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("absolute") << QList<ZipEntry>{ok, {QStringLiteral("/tmp/escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("backslash") << QList<ZipEntry>{ok, {QStringLiteral("..\\escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("symlink")
        << QList<ZipEntry>{ok, {QStringLiteral("link"), "/etc", ZipEntry::Symlink}} << kMaxUnpackedBytes;
    QTest::newRow("symlink then file through it")
        << QList<ZipEntry>{{QStringLiteral("d"), "..", ZipEntry::Symlink}, {QStringLiteral("d/escape.txt"), "x"}}
        << kMaxUnpackedBytes;
    QTest::newRow("file where a folder goes")
        << QList<ZipEntry>{{QStringLiteral("d"), "x"}, {QStringLiteral("d/e.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("over the size cap")
        << QList<ZipEntry>{ok, {QStringLiteral("big.bin"), QByteArray(4096, 'z')}} << qint64(1000);
}

void TestUpdateWorker::unzipRefusesUnsafeEntries()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(qint64, cap);
    QTemporaryDir dir;
    QFile zip(dir.filePath("a.zip"));
    QVERIFY(zip.open(QIODevice::WriteOnly));
    zip.write(makeZip(entries));
    zip.close();
    const QString dest = dir.filePath("out/inner");
    QVERIFY(QDir().mkpath(dest));
    QString why;
    QVERIFY(!safeUnzip(zip.fileName(), dest, &why, cap));
    QVERIFY(!why.isEmpty());
    // Checked before writing: nothing of it lands anywhere.
    QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    QVERIFY(!QFileInfo::exists(dir.filePath("out/escape.txt")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escape.txt")));
}

void TestUpdateWorker::unzipUnpacksNestedFolders()
{
    QTemporaryDir dir;
    QFile zip(dir.filePath("a.zip"));
    QVERIFY(zip.open(QIODevice::WriteOnly));
    QByteArray big(300000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    zip.write(makeZip({{QStringLiteral("Vol/"), {}, ZipEntry::Folder},
                       {QStringLiteral("Vol/sub/deep.bin"), big},
                       {QStringLiteral("Vol/./a.txt"), "a"},
                       {QStringLiteral("top.txt"), "top"}}));
    zip.close();
    const QString dest = dir.filePath("out");
    QVERIFY(QDir().mkpath(dest));
    QString why;
    QVERIFY2(safeUnzip(zip.fileName(), dest, &why), qPrintable(why));
    QFile deep(dest + "/Vol/sub/deep.bin");
    QVERIFY(deep.open(QIODevice::ReadOnly));
    QCOMPARE(deep.readAll(), big);
    QFile top(dest + "/top.txt");
    QVERIFY(top.open(QIODevice::ReadOnly));
    QCOMPARE(top.readAll(), QByteArray("top"));
    // Unpacked files are the user's own.
    QCOMPARE(QFileInfo(dest + "/top.txt").permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
}

void TestUpdateWorker::documentFetchedOnceUpToNul()
{
    server->route(documentPath(), QByteArray("{\"a\": 1}\0trailing bytes", 24));
    startWorker();
    QTRY_COMPARE(log->events, QStringList{"info"});
    QCOMPARE(log->document, QStringLiteral("{\"a\": 1}"));
    QCOMPARE(server->requests(), QStringList{documentPath()});
    // A second request is never made.
    QMetaObject::invokeMethod(worker, "downloadInformation", Qt::QueuedConnection);
    server->route("/f.zip", makeZip({{"x.txt", "x"}}));
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/f.zip"));
    QTRY_VERIFY(log->events.contains("error")); // no image inside
    QCOMPARE(server->requests(), (QStringList{documentPath(), "/f.zip"}));
}

void TestUpdateWorker::documentSizeAndStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("length"); // announced length, -1 for none
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("accepted");
    const qint64 cap = UpdateInformation::kMaxDocumentBytes; // 1 MiB
    const qint64 flood = qint64(256) << 20;
    const qint64 doc = qint64(strlen(kSmallDocument));
    QTest::newRow("the cap, length told") << 200 << cap << cap << QByteArray() << true;
    QTest::newRow("the cap, length untold") << 200 << cap << qint64(-1) << QByteArray() << true;
    QTest::newRow("one byte past the cap, length untold") << 200 << cap + 1 << qint64(-1) << QByteArray() << false;
    QTest::newRow("flood, length told") << 200 << flood << flood << QByteArray() << false;
    QTest::newRow("flood, length untold") << 200 << flood << qint64(-1) << QByteArray() << false;
    // A small document behind another status, with more announced than
    // sent: a client that took it would wait for the rest for ever.
    QTest::newRow("redirect") << 302 << doc << 2 * doc << QByteArray("Location: /moved.json\r\n") << false;
    QTest::newRow("partial") << 206 << doc << 2 * doc << QByteArray("Content-Range: bytes 0-26/27\r\n") << false;
    QTest::newRow("server error") << 500 << doc << 2 * doc << QByteArray() << false;
    // The network layer unpacks it; what counts is the unpacked size.
    QTest::newRow("compressed flood") << 200 << qint64(-2) << qint64(-2) << QByteArray("Content-Encoding: deflate\r\n") << false;
}

void TestUpdateWorker::documentSizeAndStatus()
{
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(qint64, length);
    QFETCH(QByteArray, headers);
    QFETCH(bool, accepted);
    QByteArray prefix = kSmallDocument;
    if (size == -2) {
        prefix = qCompress(QByteArray(qint64(64) << 20, ' ')).mid(4);
        size = length = prefix.size();
    }
    HttpsServer::Route &r = server->stream(documentPath(), size, prefix);
    r.status = status;
    r.sendLength = length >= 0;
    r.announced = length;
    r.headers = headers;
    // A refused answer is never ended by the server: only the client hanging
    // up ends it. An accepted one without a length ends with the connection.
    r.hold = !accepted || length >= 0;
    server->route("/moved.json", kSmallDocument);
    PeakMemory memory;
    QVERIFY(memory.start());
    startWorker();
    if (accepted) {
        QTRY_COMPARE(log->events, QStringList{"info"});
        QCOMPARE(log->document.size(), int(size));
        QVERIFY(log->document.startsWith(QLatin1String(kSmallDocument) + "xxx"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(server->sent(documentPath()).ended, 10000);
    // Whatever the worker did with the reply is on its way to us by now.
    QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log->events, QStringList());
    // Read while it arrived: the client hung up long before a flood was
    // through (what the sockets buffer on the way aside), and memory stayed
    // near the cap.
    QVERIFY2(server->sent(documentPath()).bodyBytes < qint64(16) << 20,
             qPrintable(QString::number(server->sent(documentPath()).bodyBytes)));
    QVERIFY2(memory.growth() < qint64(16) << 20, qPrintable(QString::number(memory.growth())));
    QCOMPARE(server->requests(), QStringList{documentPath()}); // a redirect is not followed
}

void TestUpdateWorker::untrustedServerGivesNoDocument()
{
    server->route(documentPath(), "{}");
    startWorker(false);
    QTRY_VERIFY(server->failedHandshakes() >= 1);
    QVERIFY(server->requests().isEmpty());
    QVERIFY(log->events.isEmpty());
}

void TestUpdateWorker::failedDocumentLeavesDownloadsWorking()
{
    // No document route: the server answers 404.
    server->route("/image.dmg", firmwareImage(markerScript(), key.sign(markerScript())));
    startWorker();
    QTRY_COMPARE(server->requests(), QStringList{documentPath()});
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/image.dmg"));
    QTRY_VERIFY2(QFileInfo::exists(marker), qPrintable(log->events.join(' ')));
    QCOMPARE(log->events, (QStringList{"started", "progress", "finished"}));
}

void TestUpdateWorker::firmwareUpdaterStartedAfterCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("archive holding an image") << "/fw/update.zip" << true;
    QTest::newRow("image") << "/fw/image.dmg" << false;
    QTest::newRow("image in capitals") << "/fw/IMAGE.DMG" << false;
    QTest::newRow("image without a dot") << "/fw/imagedmg" << false;
}

void TestUpdateWorker::firmwareUpdaterStartedAfterCheck()
{
    QFETCH(QString, path);
    QFETCH(bool, wrapped);
    const QByteArray image = firmwareImage(markerScript(), key.sign(markerScript()));
    server->route(path, wrapped ? makeZip({{"Mox-Tessor_fw.dmg", image}, {"readme.txt", "r"}}) : image);
    server->route(documentPath(), "{}");
    startWorker();
    QTRY_COMPARE(log->events, QStringList{"info"});
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + path));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 30000);
    QCOMPARE(log->events, (QStringList{"info", "started", "progress", "finished"}));
    QCOMPARE(log->lastProgress, 100);

    // The download sits in a fresh private folder, now the working folder;
    // only the archive itself is gone.
    const QDir work = QDir::current();
    QVERIFY(work.absolutePath().startsWith(QDir::tempPath()));
    QCOMPARE(QFileInfo(work.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    QVERIFY(!work.exists("temp.zip"));
    QVERIFY(work.exists(wrapped ? "Mox-Tessor_fw.dmg" : "temp.dmg"));
    QVERIFY(work.exists("readme.txt") == wrapped);
    // The image was unpacked under the volumes folder.
    const QStringList mounted = QDir(volumes).entryList({"volume-*"}, QDir::Dirs);
    QCOMPARE(mounted.size(), 1);
    QVERIFY(QFileInfo::exists(volumes + "/" + mounted[0] + "/dmg/Mox-Tessor_firmware.app"));
}

void TestUpdateWorker::packageHandedToOpener()
{
    const QByteArray pkg("panel package");
    server->route("/sw/update.zip", makeZip({{"Mox-Tessor.dmg", packageImage(pkg, key.sign(pkg))}}));
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/sw/update.zip"));
    const QString opened = scratch.filePath("opened");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(opened), qPrintable(log->events.join(QLatin1Char(' '))), 30000);
    QFile f(opened);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString target = QString::fromLocal8Bit(f.readAll());
    QVERIFY2(target.startsWith(volumes + "/volume-") && target.endsWith("/Mox-Tessor/Mox-Tessor.pkg"),
             qPrintable(target));
    QVERIFY(!log->events.contains("error"));
}

void TestUpdateWorker::badSignatureOpensNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("signature of other bytes") << 0;
    QTest::newRow("signed by another key") << 1;
    QTest::newRow("no signature") << 2;
    QTest::newRow("package signed by another key") << 3;
}

void TestUpdateWorker::badSignatureOpensNothing()
{
    QFETCH(int, how);
    SigningKey other;
    const QByteArray app = markerScript();
    QByteArray image;
    if (how == 0)
        image = firmwareImage(app, key.sign(app + "tampered"));
    else if (how == 1)
        image = firmwareImage(app, other.sign(app));
    else if (how == 2)
        image = firmwareImage(app, QByteArray());
    else
        image = packageImage("pkg", other.sign("pkg"));
    server->route("/u.dmg", image);
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/u.dmg"));
    QTRY_VERIFY(log->events.contains("error"));
    QCOMPARE(log->events.mid(log->events.indexOf("finished")), (QStringList{"finished", "error"}));
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!QFileInfo::exists(scratch.filePath("opened")));
}

void TestUpdateWorker::unsafeArchiveRefusedInChain_data()
{
    QTest::addColumn<bool>("outer");
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::newRow("archive entry outside") << true << QList<ZipEntry>{{"../escape.dmg", "x"}};
    QTest::newRow("archive symlink") << true << QList<ZipEntry>{{"x.dmg", "/etc/passwd", ZipEntry::Symlink}};
    QTest::newRow("image entry outside") << false << QList<ZipEntry>{{"../../escape.txt", "x"}};
    QTest::newRow("image symlink as updater")
        << false << QList<ZipEntry>{{"dmg/Mox-Tessor_firmware.app", "/bin/true", ZipEntry::Symlink}};
}

void TestUpdateWorker::unsafeArchiveRefusedInChain()
{
    QFETCH(bool, outer);
    QFETCH(QList<ZipEntry>, entries);
    const QByteArray bad = makeZip(entries);
    server->route("/u.zip", outer ? bad : makeZip({{"Mox-Tessor.dmg", bad}}));
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/u.zip"));
    QTRY_VERIFY(log->events.contains("error"));
    QVERIFY(!QFileInfo::exists(QDir::current().absoluteFilePath("../escape.dmg")));
    QVERIFY(!QFileInfo::exists(volumes + "/escape.txt"));
    QVERIFY(!QFileInfo::exists(scratch.filePath("escape.txt")));
}

void TestUpdateWorker::progressThenCancelIsSilent()
{
    server->route("/big.zip", QByteArray(200000, 'b'), 200, true);
    const QStringList before = downloadFolders();
    startWorker();
    // Nothing runs yet: a cancel does nothing.
    QMetaObject::invokeMethod(worker, "cancelDownload", Qt::QueuedConnection);
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/big.zip"));
    QTRY_VERIFY2(log->events.contains("progress"), qPrintable(log->events.join(' ') + " / " + server->requests().join(' ')));
    QVERIFY(log->lastProgress > 0 && log->lastProgress < 100);
    // What arrived is on disk already: the server holds after half the body.
    QTRY_COMPARE(downloadFolders().size(), before.size() + 1);
    QString folder;
    for (const QString &f : downloadFolders())
        if (!before.contains(f))
            folder = scratch.filePath("tmp/" + f);
    QTRY_COMPARE(QFileInfo(folder + "/temp.zip").size(), qint64(100000));
    QVERIFY(!log->events.contains("finished"));
    QMetaObject::invokeMethod(worker, "cancelDownload", Qt::QueuedConnection);
    QTRY_VERIFY(log->events.contains("finished"));
    // A cancelled download leaves nothing behind.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(downloadFolders(), before);
    // Late cancels do nothing either; the next download works.
    QMetaObject::invokeMethod(worker, "cancelDownload", Qt::QueuedConnection);
    server->route("/next.dmg", firmwareImage(markerScript(), key.sign(markerScript())));
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/next.dmg"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 30000);
    QVERIFY(!log->events.contains("error"));
    server->dropStalled();
}

void TestUpdateWorker::downloadFailuresReported_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reachesServer");
    QTest::addColumn<bool>("fetched"); // the fetch succeeds and a later step fails
    QTest::newRow("not found") << "@/none.zip" << true << false;
    QTest::newRow("empty body") << "@/empty.zip" << true << false;
    QTest::newRow("not an archive") << "@/junk.zip" << true << true;
    QTest::newRow("exe kind") << "@/setup.exe" << true << true;
    QTest::newRow("connection dropped") << "@/dropped.zip" << true << false;
    // A good image behind any answer but 200 is not taken.
    QTest::newRow("redirect") << "@/moved.dmg" << true << false;
    QTest::newRow("partial") << "@/partial.dmg" << true << false;
    QTest::newRow("server error") << "@/error.dmg" << true << false;
    QTest::newRow("plain http") << "http://127.0.0.1:1/u.zip" << false << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("empty address") << "" << false << false;
}

void TestUpdateWorker::downloadFailuresReported()
{
    QFETCH(QString, address);
    QFETCH(bool, reachesServer);
    QFETCH(bool, fetched);
    address.replace("@", server->base());
    server->route("/empty.zip", QByteArray());
    server->route("/junk.zip", "not a zip at all");
    server->route("/setup.exe", makeZip({{"Mox-Tessor.dmg", firmwareImage(markerScript(), key.sign(markerScript()))}}));
    server->route("/dropped.zip", QByteArray(100000, 'd'), 200, true);
    const QByteArray image = firmwareImage(markerScript(), key.sign(markerScript()));
    server->route("/image.dmg", image);
    server->route("/moved.dmg", image, 302).headers = "Location: /image.dmg\r\n";
    server->route("/partial.dmg", image, 206).headers =
        "Content-Range: bytes 0-" + QByteArray::number(image.size() - 1) + "/" + QByteArray::number(image.size()) + "\r\n";
    server->route("/error.dmg", image, 500);
    const QStringList before = downloadFolders();
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, address));
    if (address.endsWith("dropped.zip")) {
        QTRY_VERIFY2(log->events.contains("progress"), qPrintable(log->events.join(' ') + " / " + server->requests().join(' ')));
        server->dropStalled();
    }
    QTRY_VERIFY(log->events.contains("error"));
    if (reachesServer)
        QCOMPARE(log->events.mid(log->events.indexOf("finished")), (QStringList{"finished", "error"}));
    else
        QCOMPARE(log->events, QStringList{"error"});
    QVERIFY(!QFileInfo::exists(marker));
    // A failed fetch leaves nothing behind.
    if (!fetched)
        QCOMPARE(downloadFolders(), before);
    QVERIFY(!server->requests().contains("/image.dmg")); // the redirect is not followed
}

void TestUpdateWorker::downloadSizeLimit_data()
{
    QTest::addColumn<qint64>("limit"); // 0: the image's size
    QTest::addColumn<qint64>("size");  // 0: the image alone, else a flood of this many bytes
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<bool>("accepted");
    const qint64 flood = qint64(256) << 20;
    const qint64 full = UpdateInformation::kMaxDownloadBytes;
    QTest::newRow("the cap, length told") << qint64(0) << qint64(0) << true << true;
    QTest::newRow("the cap, length untold") << qint64(0) << qint64(0) << false << true;
    QTest::newRow("one byte past the cap, length told") << qint64(-1) << qint64(0) << true << false;
    QTest::newRow("one byte past the cap, length untold") << qint64(-1) << qint64(0) << false << false;
    QTest::newRow("flood past a lowered cap, length untold") << (qint64(4) << 20) << flood << false << false;
    QTest::newRow("flood past the built-in cap, length told") << full << full + 1 << true << false;
}

void TestUpdateWorker::downloadSizeLimit()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(bool, sendLength);
    QFETCH(bool, accepted);
    const QByteArray image = firmwareImage(markerScript(), key.sign(markerScript()));
    if (limit <= 0)
        limit += image.size();
    HttpsServer::Route &r = server->stream("/u.dmg", size > 0 ? size : image.size(), size > 0 ? QByteArray() : image);
    r.sendLength = sendLength;
    // A refused flood is never ended by the server: only the client hanging up ends it.
    r.hold = size > 0;
    const QStringList before = downloadFolders();
    PeakMemory memory;
    QVERIFY(memory.start());
    startWorker(true, limit);
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/u.dmg"));
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 30000);
        QVERIFY(!log->events.contains("error"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(log->events.contains("error"), 10000);
    QCOMPARE(log->events.mid(log->events.indexOf("finished")), (QStringList{"finished", "error"}));
    QVERIFY(!QFileInfo::exists(marker));
    QCOMPARE(downloadFolders(), before);
    // Refused while it arrived: the client hung up near the cap, and the
    // download never sat in memory.
    QTRY_VERIFY(server->sent("/u.dmg").ended);
    if (size > 0)
        QVERIFY2(server->sent("/u.dmg").bodyBytes < (sendLength ? 0 : limit) + (qint64(16) << 20),
                 qPrintable(QString::number(server->sent("/u.dmg").bodyBytes)));
    QVERIFY2(memory.growth() < qint64(16) << 20, qPrintable(QString::number(memory.growth())));
}

QTEST_MAIN(TestUpdateWorker)
#include "test_update_worker.moc"
