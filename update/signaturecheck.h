// Detached Ed25519 signatures: an update item <path> is trusted only when
// <path>.sig holds a valid signature of its bytes by the pinned key.
#pragma once

#include <QByteArray>
#include <QString>

// True when publicKey (32 raw bytes) is the canonical encoding of a point
// of the curve's prime-order group other than the neutral one. Keys of small
// order, for which forged signatures verify, are false.
bool isSoundEd25519Key(const QByteArray &publicKey);

// True when signature is a valid Ed25519 signature of data under publicKey
// (32 raw bytes, a sound key). Any malformed input gives false.
bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Checks the regular file at path against path + ".sig". Symbolic links and
// anything that is not a regular file are refused.
bool verifySignedFile(const QString &path, const QByteArray &publicKey);

// The same, handing back the bytes that were checked: whoever uses the file
// afterwards must use these, since the file itself may change meanwhile.
bool readSignedFile(const QString &path, const QByteArray &publicKey, QByteArray *data);
