// Unpacks a zip archive into a folder without letting the archive decide
// where anything goes: every entry must stay inside the folder, symbolic
// links and special files are refused, and the unpacked size is capped. The
// whole archive is checked before the first byte is written, so a refused
// archive leaves nothing behind.
#pragma once

#include <QString>

constexpr qint64 kMaxUnpackedBytes = qint64(1) << 30;
constexpr qint64 kMaxArchiveEntries = 10000;

// destDir must exist. Files are created new (never over an existing one),
// readable and writable by the owner only. On failure *error says why.
bool safeUnzip(const QString &archivePath, const QString &destDir, QString *error,
               qint64 maxBytes = kMaxUnpackedBytes);
