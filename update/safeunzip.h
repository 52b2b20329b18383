// Unpacks a zip archive into a folder without letting the archive decide
// where anything goes: every entry must stay inside the folder, symbolic
// links and special files are refused, and the unpacked size is capped (no
// entry may grow past the size its header gives). The archive is unpacked
// into a fresh private folder and moved into place only once all of it came
// out right, so a refused archive leaves the folder exactly as it was.
#pragma once

#include <QString>

constexpr qint64 kMaxUnpackedBytes = qint64(1) << 30;
constexpr qint64 kMaxArchiveEntries = 10000;

// destDir must exist. Nothing is put over a name already in it; files are
// readable and writable by the owner only. On failure *error says why.
bool safeUnzip(const QString &archivePath, const QString &destDir, QString *error,
               qint64 maxBytes = kMaxUnpackedBytes);
