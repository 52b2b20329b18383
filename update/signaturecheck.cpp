#include "signaturecheck.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

namespace {

constexpr qint64 kMaxSignedFile = qint64(1) << 30; // what the unpacker lets through anyway
constexpr int kEd25519KeySize = 32;
constexpr int kEd25519SignatureSize = 64;

bool readRegularFile(const QString &path, qint64 limit, QByteArray *out)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > limit)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *out = file.read(limit + 1);
    return out->size() <= limit && file.error() == QFileDevice::NoError;
}

} // namespace

bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (publicKey.size() != kEd25519KeySize || signature.size() != kEd25519SignatureSize)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        static_cast<size_t>(publicKey.size()));
    if (!key)
        return false;
    bool ok = false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1) {
        ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                              static_cast<size_t>(signature.size()),
                              reinterpret_cast<const unsigned char *>(data.constData()),
                              static_cast<size_t>(data.size()))
             == 1;
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

bool readSignedFile(const QString &path, const QByteArray &publicKey, QByteArray *data)
{
    QByteArray bytes;
    QByteArray signature;
    if (!readRegularFile(path, kMaxSignedFile, &bytes))
        return false;
    if (!readRegularFile(path + QStringLiteral(".sig"), kEd25519SignatureSize, &signature))
        return false;
    if (!verifyEd25519(bytes, signature, publicKey))
        return false;
    *data = bytes;
    return true;
}

bool verifySignedFile(const QString &path, const QByteArray &publicKey)
{
    QByteArray data;
    return readSignedFile(path, publicKey, &data);
}
