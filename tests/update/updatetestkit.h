// Test kit of the update checker: a local HTTPS server on 127.0.0.1 with a
// certificate made at run time, Ed25519 signing keys (and the small-order
// points no key may be) and zip archives built entry by entry (bad ones
// included).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <zip.h>

namespace updtest {

// A self-signed certificate for 127.0.0.1 that the tests add as a trust
// anchor of the worker's requests.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    static TestCertificate make()
    {
        TestCertificate out;
        EVP_PKEY *pkey = EVP_EC_gen("P-256");
        X509 *x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 86400);
        X509_set_pubkey(x, pkey);
        X509_NAME *name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        const char *exts[][2] = {{"subjectAltName", "IP:127.0.0.1"},
                                 {"basicConstraints", "critical,CA:TRUE"},
                                 {"keyUsage", "critical,digitalSignature,keyCertSign"}};
        for (auto &e : exts) {
            X509_EXTENSION *ext = X509V3_EXT_conf(nullptr, &ctx, e[0], e[1]);
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(x, pkey, EVP_sha256());
        BIO *b = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(b, x);
        char *data = nullptr;
        long n = BIO_get_mem_data(b, &data);
        out.certificate = QSslCertificate(QByteArray(data, int(n)));
        BIO_free(b);
        b = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        n = BIO_get_mem_data(b, &data);
        out.key = QSslKey(QByteArray(data, int(n)), QSsl::Ec);
        BIO_free(b);
        X509_free(x);
        EVP_PKEY_free(pkey);
        return out;
    }
};

// Ed25519 key pair standing in for the maker's release key.
class SigningKey
{
public:
    SigningKey()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &m_key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    QByteArray publicKey() const
    {
        QByteArray raw(32, 0);
        size_t len = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &len);
        return raw;
    }
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray sig(64, 0);
        size_t len = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY *m_key = nullptr;
};

// The eight points of small order, as they are encoded: with any of them as
// the public key a signature can be made without a secret.
inline const char *const kSmallOrderPoints[] = {
    "0100000000000000000000000000000000000000000000000000000000000000", // neutral
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // order 2
    "0000000000000000000000000000000000000000000000000000000000000000", // order 4
    "0000000000000000000000000000000000000000000000000000000000000080",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a", // order 8
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
};

inline QByteArray smallOrderTag(const char *point)
{
    return "small order " + QByteArray(point).left(8) + ".." + QByteArray(point).right(2);
}

// One entry of a test archive. A symlink entry's data is its target.
struct ZipEntry {
    QString name;
    QByteArray data;
    enum Kind { File, Folder, Symlink } kind = File;
};

// Builds a zip archive in memory from the given entries, names taken as
// they are (so "../x" or "/x" go in unchanged).
inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t idx;
        if (e.kind == ZipEntry::Folder) {
            idx = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip copies the data when the archive is closed, so keep it alive.
            char *copy = static_cast<char *>(malloc(size_t(e.data.size()) + 1));
            memcpy(copy, e.data.constData(), size_t(e.data.size()));
            zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(e.data.size()), 1);
            idx = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        const zip_uint32_t mode = e.kind == ZipEntry::Symlink ? (S_IFLNK | 0777)
                                  : e.kind == ZipEntry::Folder ? (S_IFDIR | 0755)
                                                               : (S_IFREG | 0644);
        zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A small HTTPS server: each path answers with a status and a body; a
// stalled path sends its headers and half its body, then waits. A streamed
// path sends a long body only as fast as the client takes it and counts what
// went out, so a test can tell how far a client read before it hung up.
class HttpsServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool stall = false;
        // Streamed answers: the body, then filler up to streamSize bytes.
        qint64 streamSize = 0;
        bool sendLength = true; // without it the body ends where the connection does
        qint64 announced = -1;  // a length to announce other than the real one
        bool hold = false;      // after the body keep the connection open, so only the client ends it
        QByteArray headers;     // extra header lines, each ending in "\r\n"
    };
    // What a streamed path sent: body bytes the socket took, and whether
    // the connection has ended (either side closing it).
    struct Sent {
        qint64 bodyBytes = 0;
        bool ended = false;
    };

    explicit HttpsServer(const TestCertificate &cert) : m_cert(cert) { listen(QHostAddress::LocalHost, 0); }

    Route &route(const QString &path, const QByteArray &body, int status = 200, bool stall = false)
    {
        Route &r = m_routes[path];
        r = Route();
        r.status = status;
        r.body = body;
        r.stall = stall;
        return r;
    }
    // A streamed answer of size bytes; adjust the returned route's fields.
    Route &stream(const QString &path, qint64 size, const QByteArray &prefix = QByteArray())
    {
        Route &r = m_routes[path];
        r = Route();
        r.body = prefix;
        r.streamSize = size;
        return r;
    }
    Sent sent(const QString &path) const { return m_sent.value(path) ? *m_sent.value(path) : Sent(); }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    QString hostSetting() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
    QStringList requests() const { return m_requests; }
    int failedHandshakes() const { return m_failedHandshakes; }
    // Ends every stalled answer by dropping the connection.
    void dropStalled()
    {
        for (QSslSocket *s : qAsConst(m_stalled))
            if (s)
                s->abort();
        m_stalled.clear();
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(m_cert.certificate);
        socket->setPrivateKey(m_cert.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QString path = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
            m_requests << path;
            answer(socket, path);
        });
        connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
                [socket](const QList<QSslError> &) { socket->ignoreSslErrors(); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
            if (!socket->isEncrypted())
                ++m_failedHandshakes;
        });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    void answer(QSslSocket *socket, const QString &path)
    {
        Route r = m_routes.value(path, Route());
        if (!m_routes.contains(path)) {
            r.status = 404;
            r.body = "missing";
        }
        if (r.streamSize > 0) {
            answerStreamed(socket, path, r);
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error")
                          + "\r\nContent-Type: application/octet-stream\r\n" + r.headers;
        if (r.sendLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (r.stall) {
            // The client reports progress at most every so often, so keep
            // trickling until half the body is out, then hold.
            socket->write(head);
            m_stalled << socket;
            auto *pace = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            const QByteArray body = r.body;
            connect(pace, &QTimer::timeout, socket, [socket, pace, sent, body] {
                const int chunk = qMin(body.size() / 2 - *sent, 2000);
                if (chunk <= 0 || socket->state() != QAbstractSocket::ConnectedState) {
                    pace->stop();
                    return;
                }
                socket->write(body.mid(*sent, chunk));
                *sent += chunk;
            });
            pace->start(20);
            return;
        }
        socket->write(head + r.body);
        socket->disconnectFromHost();
    }

    // Writes the body a chunk at a time whenever the socket has taken the
    // previous ones, so nothing piles up in the server's own buffers.
    void answerStreamed(QSslSocket *socket, const QString &path, const Route &r)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Answer\r\n"
                          + "Content-Type: application/octet-stream\r\n" + r.headers;
        if (r.sendLength)
            head += "Content-Length: " + QByteArray::number(r.announced >= 0 ? r.announced : r.streamSize) + "\r\n";
        head += r.hold ? "\r\n" : "Connection: close\r\n\r\n";
        auto sent = std::make_shared<Sent>();
        m_sent[path] = sent;
        auto queued = std::make_shared<qint64>(0);
        const qint64 headSize = head.size();
        const QByteArray prefix = r.body.left(int(r.streamSize));
        const qint64 size = r.streamSize;
        const bool hold = r.hold;
        const QByteArray filler(64 * 1024, 'x');
        // What is still in the socket's plain and encrypted buffers has not
        // left this process; the rest went to the client's side.
        auto pending = [socket] { return socket->bytesToWrite() + socket->encryptedBytesToWrite(); };
        auto pump = [socket, sent, queued, headSize, prefix, size, hold, filler, pending] {
            while (*queued < size && pending() < 128 * 1024) {
                QByteArray chunk;
                if (*queued < prefix.size())
                    chunk = prefix.mid(int(*queued), filler.size());
                else
                    chunk = filler.left(int(qMin<qint64>(filler.size(), size - *queued)));
                socket->write(chunk);
                *queued += chunk.size();
            }
            sent->bodyBytes = qMax<qint64>(sent->bodyBytes, *queued - qMax<qint64>(0, pending() - headSize));
            if (*queued >= size && pending() == 0 && !hold)
                socket->disconnectFromHost();
        };
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
        connect(socket, &QAbstractSocket::disconnected, this, [sent] { sent->ended = true; });
        socket->write(head);
        pump();
    }

    TestCertificate m_cert;
    QMap<QString, std::shared_ptr<Sent>> m_sent;
    QMap<QString, Route> m_routes;
    QStringList m_requests;
    QList<QPointer<QSslSocket>> m_stalled;
    int m_failedHandshakes = 0;
};

// The growth of this process's peak memory since start(): the kernel's
// high-water mark is reset to the current size, then read back.
class PeakMemory
{
public:
    // What reading a refused answer may add to the peak: the network
    // layer's buffers, and under AddressSanitizer also its quarantine of
    // freed blocks, which holds every copy the network layer made.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr qint64 kSlack = qint64(128) << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr qint64 kSlack = qint64(128) << 20;
#else
    static constexpr qint64 kSlack = qint64(16) << 20;
#endif
#else
    static constexpr qint64 kSlack = qint64(16) << 20;
#endif

    bool start()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
            return false;
        reset.close();
        m_start = field("VmRSS:");
        return m_start > 0;
    }
    qint64 growth() const { return field("VmHWM:") - m_start; }

private:
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(int(strlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
        return -1;
    }
    qint64 m_start = 0;
};

// The paths of the document and of the update files on the test server.
inline const QString &documentPath()
{
    static const QString p = QStringLiteral("/download/fw/mox-tessor/Mox-Tessor_UpdateInformation.json");
    return p;
}

} // namespace updtest

Q_DECLARE_METATYPE(updtest::ZipEntry)
