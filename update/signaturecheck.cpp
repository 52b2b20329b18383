/*
 * Decides whether a file's bytes carry a valid Ed25519 signature by a given key. readSignedFile
 * loads the file and its .sig into memory, and verifyEd25519 checks the signature's length and the
 * key's soundness before OpenSSL verifies the bytes. The soundness test is done by Curve, which
 * does its own point arithmetic on OpenSSL big numbers. Each failure along the way ends in false,
 * and bytes are handed out only after the signature has passed.
 */
#include "signaturecheck.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstring>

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
    // One byte more than the limit was asked for, so a file that grew after the size test is
    // noticed: with limit 64, getting 65 bytes means refusal. On false, out may already hold data.
    return out->size() <= limit && file.error() == QFileDevice::NoError;
}

// The few operations on Ed25519 points (-x^2 + y^2 = 1 + d x^2 y^2 over
// GF(2^255 - 19)) that telling a sound public key from a degenerate one
// needs. Points are in extended coordinates (X : Y : Z : T), x = X/Z,
// y = Y/Z, xy = T/Z, so no step divides.
class Curve
{
public:
    // The numbers are borrowed from the BN_CTX and must not be freed through a Point.
    struct Point {
        BIGNUM *x, *y, *z, *t;
    };

    Curve() : ctx(BN_CTX_new())
    {
        if (ctx)
            BN_CTX_start(ctx);
        p = get();
        d = get();
        d2 = get();
        sqrtMinus1 = get();
        order = get();
        BIGNUM *e = get();
        // Once BN_CTX_get fails, later calls in the frame fail too, so testing e, the last one
        // taken, covers them all. p is made first because the other steps reduce by it.
        ok = e && BN_set_bit(p, 255) && BN_sub_word(p, 19)
             // d = -121665 / 121666
             && BN_set_word(e, 121666) && BN_mod_inverse(d, e, p, ctx) && BN_mul_word(d, 121665)
             && BN_mod_sub(d, p, d, p, ctx) && BN_mod_add(d2, d, d, p, ctx)
             // sqrt(-1) = 2^((p - 1) / 4)
             && BN_copy(e, p) && BN_sub_word(e, 1) && BN_rshift(e, e, 2) && BN_set_word(sqrtMinus1, 2)
             && BN_mod_exp(sqrtMinus1, sqrtMinus1, e, p, ctx)
             // the order of the base point, 2^252 + 27742317777372353535851937790883648493
             && BN_hex2bn(&order, "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed");
    }
    ~Curve()
    {
        if (ctx)
            BN_CTX_end(ctx);
        BN_CTX_free(ctx);
    }
    // A copy would end and free the same ctx twice.
    Curve(const Curve &) = delete;
    Curve &operator=(const Curve &) = delete;

    // A sound key: the canonical encoding of a point of the base point's
    // group other than the neutral one. That leaves out the eight points of
    // small order (with which a forged signature verifies), any point with a
    // small-order part, encodings of y >= p or of -0, and non-points.
    bool isSoundKey(const unsigned char *raw)
    {
        Point a{get(), get(), get(), get()};
        Point r{get(), get(), get(), get()};
        // If 8a is neutral, a has small order; if order times a is not neutral, a lies outside the
        // base point's group. The neutral point itself, y = 1, fails the first test.
        return ok && a.t && r.t && decode(raw, a)
               && multiply(r, 8, a) && !isNeutral(r)
               && multiply(r, order, a) && isNeutral(r);
    }

private:
    BIGNUM *get() { return ctx ? BN_CTX_get(ctx) : nullptr; }
    // Results of mul, add and sub lie in 0 to p - 1, so BN_cmp and the parity test can compare
    // them directly.
    bool mul(BIGNUM *r, const BIGNUM *a, const BIGNUM *b) { return BN_mod_mul(r, a, b, p, ctx); }
    bool add(BIGNUM *r, const BIGNUM *a, const BIGNUM *b) { return BN_mod_add(r, a, b, p, ctx); }
    bool sub(BIGNUM *r, const BIGNUM *a, const BIGNUM *b) { return BN_mod_sub(r, a, b, p, ctx); }

    bool decode(const unsigned char *raw, Point &out)
    {
        unsigned char le[kEd25519KeySize];
        std::memcpy(le, raw, sizeof le);
        // The key is y in little-endian order, with the top bit of the last byte giving the sign
        // (oddness) of x. The bit is cleared so that only y is read.
        const bool negative = le[31] & 0x80;
        le[31] &= 0x7f;
        BN_CTX_start(ctx);
        // u and v are the fraction's numerator and denominator; v is computed while u still holds
        // y^2, before 1 is taken off.
        BIGNUM *u = BN_CTX_get(ctx), *v = BN_CTX_get(ctx), *x2 = BN_CTX_get(ctx), *e = BN_CTX_get(ctx);
        BIGNUM *x = out.x, *y = out.y;
        // x^2 = (y^2 - 1) / (d y^2 + 1); the root is (x^2)^((p + 3) / 8), times sqrt(-1) maybe.
        bool good = e && BN_lebin2bn(le, sizeof le, y) && BN_cmp(y, p) < 0
                    && mul(u, y, y) && mul(v, u, d) && BN_sub_word(u, 1) && BN_add_word(v, 1)
                    && BN_mod_inverse(v, v, p, ctx) && mul(x2, u, v)
                    && BN_copy(e, p) && BN_add_word(e, 3) && BN_rshift(e, e, 3) && BN_mod_exp(x, x2, e, p, ctx)
                    && mul(e, x, x);
        // For a square x2 the candidate squares to x2 or -x2, and sqrt(-1) corrects the second
        // case. If it still does not match, no point has this y.
        if (good && BN_cmp(e, x2) != 0)
            good = mul(x, x, sqrtMinus1) && mul(e, x, x) && BN_cmp(e, x2) == 0;
        // Zero is its own negative, so a set sign bit would be a second encoding of the same
        // point.
        if (good && BN_is_zero(x) && negative)
            good = false;
        // The roots are x and p - x; p is odd, so exactly one of them is odd.
        if (good && BN_is_odd(x) != negative)
            good = BN_sub(x, p, x);
        good = good && BN_one(out.z) && mul(out.t, x, y);
        BN_CTX_end(ctx);
        return good;
    }

    // r = a + b; the formula holds for a == b too, and r may be a or b.
    bool addPoints(Point &r, const Point &a, const Point &b)
    {
        BN_CTX_start(ctx);
        BIGNUM *A = BN_CTX_get(ctx), *B = BN_CTX_get(ctx), *C = BN_CTX_get(ctx), *D = BN_CTX_get(ctx);
        BIGNUM *E = BN_CTX_get(ctx), *F = BN_CTX_get(ctx), *G = BN_CTX_get(ctx), *H = BN_CTX_get(ctx);
        BIGNUM *s = BN_CTX_get(ctx);
        // r is written only in the last four products, which read just E to H; that is why it may
        // share storage with a or b.
        const bool good = s && sub(A, a.y, a.x) && sub(s, b.y, b.x) && mul(A, A, s)
                          && add(B, a.y, a.x) && add(s, b.y, b.x) && mul(B, B, s)
                          && mul(C, a.t, b.t) && mul(C, C, d2)
                          && mul(D, a.z, b.z) && add(D, D, D)
                          && sub(E, B, A) && sub(F, D, C) && add(G, D, C) && add(H, B, A)
                          && mul(r.x, E, F) && mul(r.y, G, H) && mul(r.t, E, H) && mul(r.z, F, G);
        BN_CTX_end(ctx);
        return good;
    }

    // Doubles and adds from the top bit down. For k = 8, binary 1000, the first round gives a and
    // the next three give 2a, 4a and 8a. r must not be a, since it is reset to the neutral point
    // first.
    bool multiply(Point &r, const BIGNUM *k, const Point &a)
    {
        BN_zero(r.x);
        BN_zero(r.t);
        if (!BN_one(r.y) || !BN_one(r.z))
            return false;
        for (int bit = BN_num_bits(k) - 1; bit >= 0; --bit) {
            if (!addPoints(r, r, r) || (BN_is_bit_set(k, bit) && !addPoints(r, r, a)))
                return false;
        }
        return true;
    }
    bool multiply(Point &r, unsigned long k, const Point &a)
    {
        BN_CTX_start(ctx);
        BIGNUM *n = BN_CTX_get(ctx);
        const bool good = n && BN_set_word(n, k) && multiply(r, n, a);
        BN_CTX_end(ctx);
        return good;
    }

    // Compares y with z, not with 1, as Z varies: doubling (0 : 1 : 1 : 0) gives (0 : 4 : 4 : 0),
    // still neutral.
    bool isNeutral(const Point &a) const { return BN_is_zero(a.x) && BN_cmp(a.y, a.z) == 0; }

    BN_CTX *ctx;
    BIGNUM *p, *d, *d2, *sqrtMinus1, *order;
    // Stays false until all constants are computed; isSoundKey tests it before doing any
    // arithmetic.
    bool ok = false;
};

} // namespace

bool isSoundEd25519Key(const QByteArray &publicKey)
{
    // decode copies 32 bytes without knowing the length, so this test must come first.
    if (publicKey.size() != kEd25519KeySize)
        return false;
    Curve curve;
    return curve.isSoundKey(reinterpret_cast<const unsigned char *>(publicKey.constData()));
}

bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != kEd25519SignatureSize || !isSoundEd25519Key(publicKey))
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        static_cast<size_t>(publicKey.size()));
    if (!key)
        return false;
    bool ok = false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing; it also takes the message in one
    // call, so all the data must be in memory.
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1) {
        // Only 1 means valid. Errors can be negative, so a plain non-zero test would accept them.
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
    // A longer .sig fails here, a shorter one at the length test in verifyEd25519. *data stays
    // untouched on each failure.
    if (!readRegularFile(path + QStringLiteral(".sig"), kEd25519SignatureSize, &signature))
        return false;
    if (!verifyEd25519(bytes, signature, publicKey))
        return false;
    *data = bytes;
    return true;
}

// Gives only the verdict, yet still reads the whole file into memory.
bool verifySignedFile(const QString &path, const QByteArray &publicKey)
{
    QByteArray data;
    return readSignedFile(path, publicKey, &data);
}
