// The update worker on its own thread against a local HTTPS server: the
// document fetch, downloads with progress, cancel and errors, the safe
// unpacking of archives and images, and the signature check that guards
// every start.
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "datamanager.h"
#include "safeunzip.h"
#include "signaturecheck.h"
#include "testtiming.h"
#include "updateinformation.h"
#include "updatesettings.h"
#include "updatetestkit.h"

using namespace updtest;

// The worker reads nothing from the store, but the update library links it.
DataManager dm;

namespace {

// This is 27 bytes long, which the partial answer's "Content-Range: bytes 0-26/27" in
// documentSizeAndStatus_data() spells out by hand. Change the text and that header has to change
// with it.
const char *const kSmallDocument = "{\"Mox-Tessor_version1\": {}}";

// Records the worker's signals, in order, on the test's thread.
class EventLog : public QObject
{
    Q_OBJECT
public:
    QStringList events;
    QString document;
    // -1 means that no progress has arrived yet, so a reported 0 can be told apart from silence.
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
        // The value is kept from each call, but the event is listed once per log. The number of
        // progress signals depends on how the network splits the body, and one entry lets tests
        // compare the whole list exactly. A second download in the same test therefore adds no
        // second "progress".
        lastProgress = p;
        if (!events.contains(QStringLiteral("progress")))
            events << QStringLiteral("progress");
    }
    void error() { events << QStringLiteral("error"); }
};

// The signature check without any look at the key: what a forger may hope
// the panel does.
bool acceptedByPrimitive(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(publicKey.constData()), 32);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest argument stays null and the message goes through
    // the one-shot call. OpenSSL may answer 0 or a negative number on failure, hence the
    // comparison with 1 and not a plain truth test. The && chain stops at the first null pointer
    // or failed step.
    const bool ok = key && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                           == 1;
    // Both free functions accept null, so an early failure above needs no separate way out.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// Header fields of a zip entry, as offsets in its local header and in its
// central directory record.
enum class ZipField { Crc, Size };

// Sets a field of the entry called name in both headers, the way a forger
// would, so the two still agree.
QByteArray patchZip(QByteArray zip, const QByteArray &name, ZipField field, quint32 value)
{
    // Offsets from the start of each header as the zip format lays them out: checksum at 14 and
    // unpacked size at 22 in the local header, 16 and 24 in the central record. The name follows
    // the fixed part, at 30 and 46.
    const int local = field == ZipField::Crc ? 14 : 22;
    const int central = field == ZipField::Crc ? 16 : 24;
    int patched = 0;
    // The bound uses 46, the longer of the two fixed parts, so the field written below stays
    // inside the array for either kind of header.
    for (int i = 0; i + 46 + name.size() <= zip.size(); ++i) {
        int at = -1;
        if (zip.mid(i, 4) == QByteArray("PK\3\4", 4) && zip.mid(i + 30, name.size()) == name)
            at = i + local;
        else if (zip.mid(i, 4) == QByteArray("PK\1\2", 4) && zip.mid(i + 46, name.size()) == name)
            at = i + central;
        if (at < 0)
            continue;
        // Zip numbers are little-endian: a size of 10 is stored as 0a 00 00 00, and 0x12345678 as
        // 78 56 34 12.
        for (int b = 0; b < 4; ++b)
            zip[at + b] = char((value >> (8 * b)) & 0xff);
        ++patched;
    }
    // One local header and one central record make two. With any other count the edit missed its
    // aim, and the empty result makes the callers' isEmpty() checks fail the test instead of
    // letting it run on an unintended archive.
    return patched == 2 ? zip : QByteArray();
}

// Every entry below root, links not followed, with its kind and contents.
QStringList folderState(const QString &root)
{
    QStringList out;
    // Hidden and System are asked for so that leftovers with a dot name and links that point
    // nowhere are listed too. Without them a forgotten work folder could go unseen.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The root is cut off, which keeps the lines independent of the temporary folder's random
        // name. The link test must come first, because isDir() follows a link and would report a
        // linked folder as a real one.
        QString line = path.mid(root.size());
        if (info.isSymLink())
            line += " -> " + info.symLinkTarget();
        else if (info.isDir())
            line += "/";
        else {
            QFile f(path);
            line += " = " + QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : "?").toHex());
        }
        out << line;
    }
    // The iterator promises no order, so two looks at the same tree could differ without the sort.
    out.sort();
    return out;
}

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
    void publicKeys_data();
    void publicKeys();
    void unzipRefusesUnsafeEntries_data();
    void unzipRefusesUnsafeEntries();
    void unzipUnpacksNestedFolders();
    void unzipRefusalLeavesFolderAsItWas_data();
    void unzipRefusalLeavesFolderAsItWas();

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
    void swappedAfterCheckNeverRuns_data();
    void swappedAfterCheckNeverRuns();
    void unsafeArchiveRefusedInChain_data();
    void unsafeArchiveRefusedInChain();
    void lyingImageLeavesNoVolume();
    void progressThenCancelIsSilent();
    void downloadFailuresReported_data();
    void downloadFailuresReported();
    void downloadSizeLimit_data();
    void downloadSizeLimit();

private:
    // The defaults give a worker that trusts the test certificate and has the built-in limit.
    // Routes have to be set up before the call, since the document request starts at once.
    void startWorker(bool trusted = true, qint64 downloadLimit = UpdateInformation::kMaxDownloadBytes);
    QStringList downloadFolders() const;
    QByteArray firmwareImage(const QByteArray &app, const QByteArray &sig) const;
    QByteArray packageImage(const QByteArray &pkg, const QByteArray &sig) const;
    QByteArray markerScript() const;
    QString openedBy(const char *what) const;

    TestCertificate cert;
    SigningKey key;
    // Created with the test object, before initTestCase() redirects TMPDIR, so it sits in the
    // system's own temporary folder. Everything the tests leave on disk goes below it and is
    // removed with it.
    QTemporaryDir scratch;
    QString marker;
    // Where the worker unpacks images. init() only picks the name and creates nothing, so a test
    // can also see whether a volume was left there.
    QString volumes;
    HttpsServer *server = nullptr;
    QThread *thread = nullptr;
    // Null in tests that never call startWorker(); cleanup() uses that to tell whether there is a
    // thread to stop.
    UpdateInformation *worker = nullptr;
    EventLog *log = nullptr;
};

void TestUpdateWorker::initTestCase()
{
    cert = TestCertificate::make();
    QVERIFY(!cert.certificate.isNull());
    QVERIFY(!cert.key.isNull());
    QVERIFY(scratch.isValid());
    // A stand-in for the desktop's opener: it notes what it was asked to open.
    const QString bin = scratch.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The path is written first and the contents second, into separate files. Once "opened-bytes"
    // exists, "opened" is therefore complete, but "opened-bytes" itself may still be growing, so
    // tests poll its contents.
    opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(scratch.filePath("opened")) + "\"\n"
                 "cat \"$1\" > \"" + QFile::encodeName(scratch.filePath("opened-bytes")) + "\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The folder goes in front, so this xdg-open is found before a real one, while the rest of
    // PATH stays available for the cat that the script calls.
    qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    // Downloads and the checked copies stay on disk by design; keep them
    // in the scratch folder, which goes at the end (and where a test can
    // see what a failed download left).
    const QString tmp = scratch.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    // Confirms that Qt took the new TMPDIR. If it did not, downloadFolders() would watch the wrong
    // folder and the checks for leftovers would pass without looking at anything.
    QCOMPARE(QDir::tempPath(), tmp);
}

// Clears the traces that scripts of an earlier test may have written, because the tests take the
// mere existence of these files as proof that something was started or opened.
void TestUpdateWorker::init()
{
    marker = scratch.filePath(QStringLiteral("ran"));
    QFile::remove(marker);
    QFile::remove(scratch.filePath(QStringLiteral("opened")));
    QFile::remove(scratch.filePath(QStringLiteral("opened-bytes")));
    QFile::remove(scratch.filePath(QStringLiteral("swapped-ran")));
    // Each test function and data row gets its own folder name, so counting "volume-*" entries
    // sees the images of this run alone. The data tag is null in a test without rows, which adds
    // nothing to the name.
    volumes = scratch.filePath(QStringLiteral("volumes-%1").arg(QTest::currentTestFunction()))
              + QString::fromLatin1(QTest::currentDataTag());
    server = new HttpsServer(cert);
    QVERIFY(server->isListening());
}

// Also runs after a test that failed halfway, so it takes its decisions from the pointers. The
// worker is stopped before the log and the server go, since it may still send signals to one and
// hold connections to the other.
void TestUpdateWorker::cleanup()
{
    if (worker) {
        // The shutdown runs on the worker's own thread, where objects with timers and sockets have
        // to be stopped, and the blocking call waits until it is through. It needs the thread's
        // event loop still running, so it has to come before quit().
        QMetaObject::invokeMethod(worker, "shutdown", Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        // Allowed from this thread only because wait() has returned: the thread has ended and no
        // event can reach the worker any more.
        delete worker;
        delete thread;
        worker = nullptr;
        thread = nullptr;
    }
    delete log;
    log = nullptr;
    delete server;
    server = nullptr;
    // The extra certificates and the hook are static and outlast the worker. Left set, they would
    // carry over into the next test, for example into the one that expects an untrusted server.
    UpdateInformation::setExtraCaCertificates({});
    UpdateInformation::setCheckedHook(nullptr);
}

// Downloads that succeed stay here, also those of earlier tests. Tests therefore compare with a
// list taken before their own download and do not expect an empty folder.
QStringList TestUpdateWorker::downloadFolders() const
{
    return QDir(scratch.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Builds the worker on this thread, configures it and then moves it, so the setters need no
// locking. The object has no parent, because moveToThread() refuses one that has. The signals are
// connected before the thread starts, so none can be missed.
void TestUpdateWorker::startWorker(bool trusted, qint64 downloadLimit)
{
    UpdateInformation::setExtraCaCertificates(trusted ? QList<QSslCertificate>{cert.certificate}
                                                      : QList<QSslCertificate>{});
    UpdateSettings s;
    // The test's own server, volumes folder and public key go in here, so items signed with the
    // member key pass the check and those signed with another key do not.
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
    // Queued calls run in the order they are posted, so a downloadFile that a test posts later is
    // handled after this one. Tests that set no document route get a 404 here and no "info" event.
    QMetaObject::invokeMethod(worker, "downloadInformation", Qt::QueuedConnection);
}

// The stand-in updater notes the path it was started from.
QByteArray TestUpdateWorker::markerScript() const
{
    // The shell creates the output file before printf fills it, so the file can exist while still
    // empty. Tests that need the path wait for the contents. No newline is written, so what is
    // read back is the bare path.
    return "#!/bin/sh\nprintf '%s' \"$0\" > \"" + QFile::encodeName(marker) + "\"\n";
}

// What the updater or the opener wrote: "ran", "opened" or "opened-bytes".
QString TestUpdateWorker::openedBy(const char *what) const
{
    QFile f(scratch.filePath(QString::fromLatin1(what)));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// The image is itself a zip with the signature next to the updater. A null signature leaves the
// .sig entry out altogether, whereas an empty but non-null one would be packed as an empty file.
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
    // Taken from the test kit, so the expected addresses use the same path that the document
    // routes are registered under.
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
    // A refused host has to come out as a URL that prints as the empty string, which is what the
    // empty second column stands for.
    QCOMPARE(informationUrl(host).toString(), url);
}

void TestUpdateWorker::signature_data()
{
    QTest::addColumn<QByteArray>("data");
    // Selects what is spoiled: 0 nothing, 1 the signed message, 2 the signing key, 3 the
    // signature's length, 4 the public key's length. All but 0 must be refused.
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("valid");
    const QByteArray data("firmware updater");
    QTest::newRow("signed by the key") << data << 0 << true;
    QTest::newRow("other data") << data << 1 << false;
    QTest::newRow("other key") << data << 2 << false;
    QTest::newRow("short signature") << data << 3 << false;
    QTest::newRow("bad public key") << data << 4 << false;
    // An empty message has a proper signature too, so emptiness alone must not count as a failure,
    // neither for the bytes nor for the file.
    QTest::newRow("empty data signed") << QByteArray() << 0 << true;
}

void TestUpdateWorker::signature()
{
    QFETCH(QByteArray, data);
    QFETCH(int, how);
    QFETCH(bool, valid);
    SigningKey other;
    QByteArray sig = how == 1 ? key.sign("something else") : how == 2 ? other.sign(data) : key.sign(data);
    // An Ed25519 signature has 64 bytes; cutting one leaves 63.
    if (how == 3)
        sig.chop(1);
    // 31 bytes, one short of a key. The check must answer false and not read past the end.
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
    // The link gets a copy of the signature under its own name. In the rows where the item itself
    // is valid, the link is then the only reason left to refuse it.
    QVERIFY(QFile::copy(dir.filePath("item.sig"), dir.filePath("link.sig")));
    QVERIFY(!verifySignedFile(dir.filePath("link"), pub));
    QVERIFY(!verifySignedFile(dir.filePath("missing"), pub));
}

void TestUpdateWorker::publicKeys_data()
{
    QTest::addColumn<QByteArray>("encoded"); // hex; empty: the test's signing key
    QTest::addColumn<bool>("sound");
    // Marks the rows for which the second half of publicKeys() also has to produce a signature.
    // The unsound rows without it are refused for their encoding or their group, and the test ends
    // for them after the first check.
    QTest::addColumn<bool>("smallOrder");
    QTest::newRow("made by a signer") << QByteArray() << true << false;
    QTest::newRow("base point") << QByteArray("5866666666666666666666666666666666666666666666666666666666666666") << true
                                << false;
    for (const char *point : kSmallOrderPoints)
        QTest::newRow(smallOrderTag(point).constData()) << QByteArray(point) << false << true;
    QTest::newRow("y = p, another zero")
        << QByteArray("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f") << false << false;
    QTest::newRow("y = p + 1, another one")
        << QByteArray("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f") << false << false;
    QTest::newRow("y = 2^255 - 1")
        << QByteArray("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f") << false << false;
    QTest::newRow("neutral with x = -0")
        << QByteArray("0100000000000000000000000000000000000000000000000000000000000080") << false << false;
    QTest::newRow("order 2 with x = -0")
        << QByteArray("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff") << false << false;
    QTest::newRow("y = 2, not on the curve")
        << QByteArray("0200000000000000000000000000000000000000000000000000000000000000") << false << false;
    // The built-in key plus a point of order 8.
    QTest::newRow("with a small-order part")
        << QByteArray("5fc92db0218c7b77ca5e264bcb321a8690bc2f557828c35ec02077329f6da845") << false << false;
}

// Only a key of the curve's prime-order group counts. With a small-order
// key a signature that checks every message can be made without any secret;
// the panel must not take it.
void TestUpdateWorker::publicKeys()
{
    QFETCH(QByteArray, encoded);
    QFETCH(bool, sound);
    QFETCH(bool, smallOrder);
    // The signer's key is made at run time and cannot stand in the table, so an empty cell refers
    // to it.
    const QByteArray pub = encoded.isEmpty() ? key.publicKey() : QByteArray::fromHex(encoded);
    QCOMPARE(pub.size(), 32);
    QCOMPARE(isSoundEd25519Key(pub), sound);
    if (!smallOrder)
        return;
    // A small-order R and S = 0: for one of the eight R the check holds.
    QByteArray forged;
    QByteArray message;
    // The check tests S·B = R + k·A, and with S = 0 that becomes R = -k·A. The factor k is a hash
    // over R, the key and the message, so a given message may fit none of the listed points. Each
    // new text gives new factors, and 64 texts leave practically no chance of finding none.
    for (int m = 0; m < 64 && forged.isEmpty(); ++m) {
        for (const char *point : kSmallOrderPoints) {
            // A signature is R followed by S, 32 bytes each; the zero bytes are S.
            const QByteArray candidate = QByteArray::fromHex(point) + QByteArray(32, '\0');
            const QByteArray text = "forged update " + QByteArray::number(m);
            if (acceptedByPrimitive(text, candidate, pub)) {
                forged = candidate;
                message = text;
                break;
            }
        }
    }
    // Without this the last check could pass on an empty signature, which would be refused for its
    // length and say nothing about the key.
    QVERIFY2(!forged.isEmpty(), "no forgery found");
    QVERIFY(!verifyEd25519(message, forged, pub));
}

void TestUpdateWorker::unzipRefusesUnsafeEntries_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    // The limit on the unpacked size handed to safeUnzip(). Rows that test names or kinds use the
    // built-in one, so that the size cannot be the reason for the refusal.
    QTest::addColumn<qint64>("cap");
    // Put in front of the bad entry in many rows: a program that unpacked entry by entry would
    // already have written good.txt when it met the bad one.
    const ZipEntry ok{QStringLiteral("good.txt"), "fine", ZipEntry::File};
    QTest::newRow("parent folder") << QList<ZipEntry>{ok, {QStringLiteral("../escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("parent inside a path")
        << QList<ZipEntry>{ok, {QStringLiteral("a/../../escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("absolute") << QList<ZipEntry>{ok, {QStringLiteral("/tmp/escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("backslash") << QList<ZipEntry>{ok, {QStringLiteral("..\\escape.txt"), "x"}} << kMaxUnpackedBytes;
    QTest::newRow("symlink")
        << QList<ZipEntry>{ok, {QStringLiteral("link"), "/etc", ZipEntry::Symlink}} << kMaxUnpackedBytes;
    // Taken one at a time both entries might look harmless: the second has no ".." in its name.
    // Written in order, though, "d" would lead to the parent folder and the file would land
    // outside.
    QTest::newRow("symlink then file through it")
        << QList<ZipEntry>{{QStringLiteral("d"), "..", ZipEntry::Symlink}, {QStringLiteral("d/escape.txt"), "x"}}
        << kMaxUnpackedBytes;
    // "d" would have to be a file and a folder at once, which no order of writing can satisfy.
    QTest::newRow("file where a folder goes")
        << QList<ZipEntry>{{QStringLiteral("d"), "x"}, {QStringLiteral("d/e.txt"), "x"}} << kMaxUnpackedBytes;
    // Together the entries hold 4 + 4096 = 4100 bytes, well past the 1000 allowed, although
    // good.txt alone would fit.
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
    // Two levels deep on purpose. "../escape.txt" and "a/../../escape.txt" both resolve to
    // out/escape.txt, which is still inside the temporary folder, where the test can look for it
    // and where it is cleaned up.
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
    // The pattern repeats every 256 bytes, because 7 is odd and so each byte value occurs once per
    // round. A block that is lost, doubled or shifted by less than a round changes the contents,
    // which a run of equal bytes would hide.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    // "Vol/sub/" has no entry of its own, so the parent has to be created for the file. The "." in
    // "Vol/./a.txt" stays inside the folder and must not get the archive refused.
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

void TestUpdateWorker::unzipRefusalLeavesFolderAsItWas_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    // Stored as an int because the table needs a value for "no change"; the test casts it back to
    // a ZipField when it is not negative.
    QTest::addColumn<int>("field"); // -1: the archive as made; else a ZipField of "last.bin"
    QTest::addColumn<quint32>("value");
    QTest::addColumn<qint64>("cap");
    const ZipEntry first{QStringLiteral("first.txt"), "written first"};
    const ZipEntry last{QStringLiteral("last.bin"), QByteArray(5000, 'a')};
    const QList<ZipEntry> two{first, last};
    const int size = int(ZipField::Size);
    QTest::newRow("entry outside, found before writing")
        << QList<ZipEntry>{first, {QStringLiteral("../escape.txt"), "x"}} << -1 << 0u << kMaxUnpackedBytes;
    QTest::newRow("header says less than the entry holds") << two << size << 10u << kMaxUnpackedBytes;
    // By its headers the archive needs 13 + 10 = 23 bytes and fits the cap of 1000, while last.bin
    // really unpacks to 5000. A check of the headers alone would let it through.
    QTest::newRow("header says less, entry past the cap") << two << size << 10u << qint64(1000);
    // The opposite lie: the header promises 9000 bytes and the data ends after 5000, so a short
    // entry has to count as an error as well.
    QTest::newRow("header says more than the entry holds") << two << size << 9000u << kMaxUnpackedBytes;
    QTest::newRow("wrong checksum") << two << int(ZipField::Crc) << 0x12345678u << kMaxUnpackedBytes;
    QTest::newRow("name already in the folder")
        << QList<ZipEntry>{first, {QStringLiteral("keep.txt"), "new"}} << -1 << 0u << kMaxUnpackedBytes;
    // Vol exists in the target, and its old.txt must survive. New files are not merged into a
    // folder that is already there; the archive is refused as a whole.
    QTest::newRow("folder already in the folder")
        << QList<ZipEntry>{first, {QStringLiteral("Vol/new.txt"), "new"}} << -1 << 0u << kMaxUnpackedBytes;
    // The archive itself holds no link and no "..". The way out is the lnk that the test puts into
    // the target folder, so looking at entry names alone cannot find it.
    QTest::newRow("through a link already in the folder")
        << QList<ZipEntry>{first, {QStringLiteral("lnk/escape.txt"), "x"}} << -1 << 0u << kMaxUnpackedBytes;
}

// Refusals found only while writing (an entry that is not what its header
// says, a name taken in the folder) leave the folder exactly as it was:
// nothing of the archive, nothing half-written, no work folder.
void TestUpdateWorker::unzipRefusalLeavesFolderAsItWas()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(int, field);
    QFETCH(quint32, value);
    QFETCH(qint64, cap);
    QTemporaryDir dir;
    QByteArray archive = makeZip(entries);
    if (field >= 0)
        archive = patchZip(archive, "last.bin", ZipField(field), value);
    // Catches a patchZip() that did not find its two headers.
    QVERIFY(!archive.isEmpty());
    QFile zip(dir.filePath("a.zip"));
    QVERIFY(zip.open(QIODevice::WriteOnly));
    zip.write(archive);
    zip.close();

    const QString dest = dir.filePath("out");
    const QString outside = dir.filePath("outside");
    QVERIFY(QDir().mkpath(dest + "/Vol"));
    QVERIFY(QDir().mkpath(outside));
    QFile keep(dest + "/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("kept");
    keep.close();
    QFile old(dest + "/Vol/old.txt");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(QFile::link(outside, dest + "/lnk"));
    const QStringList before = folderState(dest);
    // The four are Vol, Vol/old.txt, keep.txt and lnk. This makes sure the snapshot really sees
    // them, since two empty lists would compare equal below.
    QCOMPARE(before.size(), 4);

    QString why;
    QVERIFY(!safeUnzip(zip.fileName(), dest, &why, cap));
    QVERIFY(!why.isEmpty());
    // Compares contents as well as names, so a keep.txt that was overwritten or cut short is
    // noticed too.
    QCOMPARE(folderState(dest), before);
    QCOMPARE(folderState(outside), QStringList());
    QVERIFY(!QFileInfo::exists(dir.filePath("escape.txt")));
}

void TestUpdateWorker::documentFetchedOnceUpToNul()
{
    // The count of 24 takes in the inner NUL and the literal's closing one: 8 bytes of JSON, the
    // NUL, 14 bytes of text and the final NUL. The explicit length is needed because the
    // constructor would otherwise stop at the first NUL.
    server->route(documentPath(), QByteArray("{\"a\": 1}\0trailing bytes", 24));
    startWorker();
    QTRY_COMPARE(log->events, QStringList{"info"});
    QCOMPARE(log->document, QStringLiteral("{\"a\": 1}"));
    QCOMPARE(server->requests(), QStringList{documentPath()});
    // A second request is never made.
    QMetaObject::invokeMethod(worker, "downloadInformation", Qt::QueuedConnection);
    server->route("/f.zip", makeZip({{"x.txt", "x"}}));
    // This also serves as a fence. It is queued behind the repeated downloadInformation, so when
    // its error arrives the worker has already dealt with the repeat, and the request list shows
    // whether that reached the server.
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/f.zip"));
    QTRY_VERIFY(log->events.contains("error")); // no image inside
    QCOMPARE(server->requests(), (QStringList{documentPath(), "/f.zip"}));
}

void TestUpdateWorker::documentSizeAndStatus_data()
{
    QTest::addColumn<int>("status");
    // Body bytes to send, filled up after the small document. The value -2 asks the test to build
    // a compressed body and to take its size for both columns.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("length"); // announced length, -1 for none
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("accepted");
    const qint64 cap = UpdateInformation::kMaxDocumentBytes; // 1 MiB
    // 256 MiB, far above both the cap and what sockets hold back, so reading it to the end could
    // not be mistaken for an early stop.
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
        // 64 MiB of spaces shrink to a small body. qCompress() puts a 4-byte length in front of
        // the zlib stream, which HTTP's deflate coding does not know, so mid(4) takes it off.
        prefix = qCompress(QByteArray(qint64(64) << 20, ' ')).mid(4);
        size = length = prefix.size();
    }
    // The route is filled in completely before startWorker(), as the worker's first request can
    // arrive right after that.
    HttpsServer::Route &r = server->stream(documentPath(), size, prefix);
    r.status = status;
    r.sendLength = length >= 0;
    r.announced = length;
    r.headers = headers;
    // A refused answer is never ended by the server: only the client hanging
    // up ends it. An accepted one without a length ends with the connection.
    r.hold = !accepted || length >= 0;
    server->route("/moved.json", kSmallDocument);
    // Started before the worker, so the growth read at the end covers the whole fetch.
    PeakMemory memory;
    QVERIFY(memory.start());
    startWorker();
    if (accepted) {
        QTRY_COMPARE(log->events, QStringList{"info"});
        QCOMPARE(log->document.size(), int(size));
        // The bytes after the small document are the server's filler. Finding them, together with
        // the exact size, shows that the body came through whole and not just its beginning.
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
    // This is the check that matters for the compressed flood: few bytes cross the wire there, so
    // the limit on sent bytes above would hold even if all 64 MiB had been unpacked into memory.
    QVERIFY2(memory.growth() < PeakMemory::kSlack, qPrintable(QString::number(memory.growth())));
    QCOMPARE(server->requests(), QStringList{documentPath()}); // a redirect is not followed
}

void TestUpdateWorker::untrustedServerGivesNoDocument()
{
    server->route(documentPath(), "{}");
    startWorker(false);
    // Waiting for the refused handshake proves that the worker did try to connect. Without it the
    // two checks below would pass before anything had happened.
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
    // There is no "info" in the list: the failed document is passed over in silence, and it must
    // not show up as "error", which stands for a failed download.
    QCOMPARE(log->events, (QStringList{"started", "progress", "finished"}));
}

void TestUpdateWorker::firmwareUpdaterStartedAfterCheck_data()
{
    QTest::addColumn<QString>("path");
    // Whether the image comes inside a zip, as "Mox-Tessor_fw.dmg" beside a readme, or is the
    // download itself. The image bytes are the same in both cases.
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("archive holding an image") << "/fw/update.zip" << true;
    QTest::newRow("image") << "/fw/image.dmg" << false;
    QTest::newRow("image in capitals") << "/fw/IMAGE.DMG" << false;
    // The worker goes by the ending of the name, without regard to case or to a dot before it.
    // These rows must all end up as temp.dmg.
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
    // The document is awaited before the download is asked for, which fixes the place of "info" at
    // the head of the list compared below.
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
    // True on both sides or false on both: the readme comes out of the wrapped archive and cannot
    // exist for a bare image.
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
    // The opener gets the checked copy of the package, not the volume's file.
    const QString target = openedBy("opened");
    QVERIFY2(!target.startsWith(volumes) && target.endsWith("/Mox-Tessor.pkg"), qPrintable(target));
    // Polled, because the opener script creates this file before cat has copied all of it.
    QTRY_COMPARE(openedBy("opened-bytes").toLocal8Bit(), pkg);
    const QStringList mounted = QDir(volumes).entryList({"volume-*"}, QDir::Dirs);
    QCOMPARE(mounted.size(), 1);
    QVERIFY(QFileInfo::exists(volumes + "/" + mounted[0] + "/Mox-Tessor/Mox-Tessor.pkg"));
    QVERIFY(!log->events.contains("error"));
}

void TestUpdateWorker::badSignatureOpensNothing_data()
{
    QTest::addColumn<int>("how");
    // Each row uses a well-formed image, so the unpacking succeeds and the signature is the only
    // thing that can stop the start.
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
    // The comparison starts at "finished", because what comes before it, such as progress, is not
    // the point here. "finished" reports the end of the fetch and "error" the later check, so both
    // appear and in this order.
    QCOMPARE(log->events.mid(log->events.indexOf("finished")), (QStringList{"finished", "error"}));
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!QFileInfo::exists(scratch.filePath("opened")));
}

void TestUpdateWorker::swappedAfterCheckNeverRuns_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::newRow("firmware updater") << true;
    QTest::newRow("panel package") << false;
}

// The checked file on the volume is replaced between its check and its
// start: what runs (or is handed to the opener) is still the checked bytes,
// from a private folder of the panel's own.
void TestUpdateWorker::swappedAfterCheckNeverRuns()
{
    QFETCH(bool, firmware);
    const QByteArray good = firmware ? markerScript() : QByteArray("panel package");
    // The replacement leaves a trace of its own, swapped-ran, so the test can tell which of the
    // two scripts was started. For the package the bytes given to the opener make the difference.
    const QByteArray evil = firmware ? "#!/bin/sh\ntouch \"" + QFile::encodeName(scratch.filePath("swapped-ran")) + "\"\n"
                                     : QByteArray("swapped package");
    server->route("/u.dmg", firmware ? firmwareImage(good, key.sign(good)) : packageImage(good, key.sign(good)));
    // The hook captures nothing, so what it needs is kept in statics. They outlive the test and
    // are therefore set anew for each row, before the worker starts. The counter is atomic because
    // it is written in the hook and read here.
    static std::atomic<int> swaps;
    static QByteArray replacement;
    swaps = 0;
    replacement = evil;
    UpdateInformation::setCheckedHook([](const QString &item) {
        QFile f(item + ".new");
        if (f.open(QIODevice::WriteOnly) && f.write(replacement) == replacement.size()) {
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            // The new file is written in full beside the old one and then renamed over it. That
            // replaces the name in one step, so the worker never meets a missing or half-written
            // item. The permissions are set first, so the replacement could run if it were
            // started.
            if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(item).constData()) == 0)
                ++swaps;
        }
    });
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/u.dmg"));
    const QString done = firmware ? marker : scratch.filePath("opened-bytes");
    const QString swappedRan = scratch.filePath("swapped-ran");
    // Waits for either outcome. If the swapped script did run, the test fails at the clear check
    // below and not with a timeout.
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(done) || QFileInfo::exists(swappedRan),
                              qPrintable(log->events.join(' ')), 30000);
    // Proves that the exchange took place. With a hook that was never called or a rename that
    // failed, the remaining checks would pass without having tested anything.
    QCOMPARE(swaps.load(), 1);
    QVERIFY(!log->events.contains("error"));
    QVERIFY(!QFileInfo::exists(swappedRan));
    QString started;
    if (firmware) {
        QTRY_VERIFY(!openedBy("ran").isEmpty()); // the script may still be writing
        started = openedBy("ran");
    } else {
        QTRY_COMPARE(openedBy("opened-bytes").toLocal8Bit(), good);
        // No waiting is needed: the script writes "opened" before "opened-bytes", and the latter
        // has just been found complete.
        started = openedBy("opened");
    }
    // Not the volume's file: a copy in a fresh folder only the user can use.
    QVERIFY2(!started.startsWith(volumes), qPrintable(started));
    QVERIFY2(started.endsWith(firmware ? "/Mox-Tessor_firmware.app" : "/Mox-Tessor.pkg"), qPrintable(started));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Looks at the folder that holds the copy: no permission for group or others may remain, since
    // anyone who can write there could exchange the copy as well.
    QCOMPARE(QFileInfo(QFileInfo(started).path()).permissions() & others, QFileDevice::Permissions());
    QFile copy(started);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), good);
}

void TestUpdateWorker::unsafeArchiveRefusedInChain_data()
{
    // True puts the bad entries into the downloaded archive itself, false into the image that a
    // sound archive carries. Each of the two unpacking steps is tested that way.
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
    // Images are unpacked one level below the volumes folder. From there "../../escape.txt" leads
    // to the scratch folder, checked next, and a single step up would lead here.
    QVERIFY(!QFileInfo::exists(volumes + "/escape.txt"));
    QVERIFY(!QFileInfo::exists(scratch.filePath("escape.txt")));
}

// An image that turns out bad while it is unpacked leaves no volume behind,
// and its updater, although signed, is not started.
void TestUpdateWorker::lyingImageLeavesNoVolume()
{
    const QByteArray app = markerScript();
    // The updater and its signature are in order and come first; only the last entry is false,
    // with 10 in its headers for 5000 bytes. A worker that started the updater before the whole
    // image was unpacked would be caught here.
    const QByteArray image = patchZip(makeZip({{"dmg/Mox-Tessor_firmware.app", app},
                                               {"dmg/Mox-Tessor_firmware.app.sig", key.sign(app)},
                                               {"dmg/last.bin", QByteArray(5000, 'a')}}),
                                      "dmg/last.bin", ZipField::Size, 10);
    QVERIFY(!image.isEmpty());
    server->route("/u.dmg", image);
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/u.dmg"));
    QTRY_VERIFY(log->events.contains("error"));
    QCOMPARE(log->events.mid(log->events.indexOf("finished")), (QStringList{"finished", "error"}));
    QCOMPARE(folderState(volumes), QStringList());
    QVERIFY(!QFileInfo::exists(marker));
}

void TestUpdateWorker::progressThenCancelIsSilent()
{
    // The last argument makes the server stop after half of the 200000 bytes and keep the
    // connection open, so the cancel surely meets a download that is under way.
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
    // A cancel ends with the ordinary "finished". The folder is checked right after it without
    // waiting, so the worker has to remove it before it sends the signal.
    QTRY_VERIFY(log->events.contains("finished"));
    // A cancelled download leaves nothing behind.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(downloadFolders(), before);
    // Late cancels do nothing either; the next download works.
    QMetaObject::invokeMethod(worker, "cancelDownload", Qt::QueuedConnection);
    server->route("/next.dmg", firmwareImage(markerScript(), key.sign(markerScript())));
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, server->base() + "/next.dmg"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 30000);
    // Checked at the very end, so it covers the cancelled download, the late cancel and the second
    // download at once.
    QVERIFY(!log->events.contains("error"));
    // The half-sent answer was held on purpose; this lets go of it before the test ends.
    server->dropStalled();
}

void TestUpdateWorker::downloadFailuresReported_data()
{
    // "@" stands for the server's base address, which is known only once the server is listening.
    QTest::addColumn<QString>("address");
    // False for addresses that are turned down before any request. Those give a lone "error",
    // while a download that was begun gives "finished" and then "error".
    QTest::addColumn<bool>("reachesServer");
    QTest::addColumn<bool>("fetched"); // the fetch succeeds and a later step fails
    QTest::newRow("not found") << "@/none.zip" << true << false;
    QTest::newRow("empty body") << "@/empty.zip" << true << false;
    QTest::newRow("not an archive") << "@/junk.zip" << true << true;
    // The file behind it is a good archive with a signed image, so the ending of the name is the
    // only reason to refuse it.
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
    // The range covers the whole image: for 1000 bytes the header would read "bytes 0-999/1000".
    // The body is complete and the status alone makes the difference.
    server->route("/partial.dmg", image, 206).headers =
        "Content-Range: bytes 0-" + QByteArray::number(image.size() - 1) + "/" + QByteArray::number(image.size()) + "\r\n";
    server->route("/error.dmg", image, 500);
    const QStringList before = downloadFolders();
    startWorker();
    QMetaObject::invokeMethod(worker, "downloadFile", Q_ARG(QString, address));
    if (address.endsWith("dropped.zip")) {
        // The connection is dropped only after some bytes have arrived, so the failure hits a
        // running download and not the connecting.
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
    // Values up to 0 are relative, because the size of the image is known only when the test
    // builds it: 0 becomes exactly the image's size and -1 one byte less.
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
    // The length told is one byte over the limit, so the answer can be refused on its header
    // alone, and a body of that size never has to be sent in full.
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
    // An accepted row must carry a real image, as success is seen by its updater running. A flood
    // is never unpacked, so filler bytes will do and the prefix stays empty.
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
        // The updater running shows more than a finished fetch: the last byte arrived too, since a
        // body cut short at the limit would not unpack.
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
    // The bound is the cap plus 16 MiB for what the sockets hold: 4 + 16 = 20 MiB for the flood
    // without a length. With the length told, the client can hang up before it reads any body, so
    // the cap is not added. Rows that send only the image are too small for this to mean anything.
    if (size > 0)
        QVERIFY2(server->sent("/u.dmg").bodyBytes < (sendLength ? 0 : limit) + (qint64(16) << 20),
                 qPrintable(QString::number(server->sent("/u.dmg").bodyBytes)));
    QVERIFY2(memory.growth() < PeakMemory::kSlack, qPrintable(QString::number(memory.growth())));
}

// Supplies main() with an application object, whose event loop the queued signals depend on. The
// classes with Q_OBJECT are defined in this source and not in a header, so the generated moc file
// has to be included after them.
QTEST_MAIN(TestUpdateWorker)
#include "test_update_worker.moc"
