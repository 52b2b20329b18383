#include "safeunzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct Entry {
    zip_uint64_t index;
    QString relative; // cleaned, '/'-separated, never empty
    bool isDir;
    zip_uint64_t size;
};

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A name is usable when every part of it is a plain file or folder name.
bool cleanName(const QString &raw, QString *clean, bool *isDir)
{
    if (raw.isEmpty() || raw.startsWith(QLatin1Char('/')) || raw.contains(QLatin1Char('\\'))
        || raw.contains(QChar(0)))
        return false;
    *isDir = raw.endsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString &part : raw.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return false;
    *clean = parts.join(QLatin1Char('/'));
    return true;
}

// Unix file type from the entry's external attributes; 0 when the archive
// was not made on Unix (then only the trailing slash tells a folder).
unsigned unixType(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return ~0u;
    if (system != ZIP_OPSYS_UNIX)
        return 0;
    return (attributes >> 16) & S_IFMT;
}

bool writeEntry(zip_t *zip, const Entry &e, const QString &path, qint64 *budget, QString *error)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("cannot create %1").arg(e.relative));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    zip_file_t *in = zip_fopen_index(zip, e.index, 0);
    if (!in)
        return fail(error, QStringLiteral("cannot read %1").arg(e.relative));
    char buffer[64 * 1024];
    zip_uint64_t written = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) {
            ok = fail(error, QStringLiteral("damaged entry %1").arg(e.relative));
            break;
        }
        if (n == 0)
            break;
        // The declared sizes were checked already, but the library does not
        // hold an entry to its header: count the real bytes against both.
        written += static_cast<zip_uint64_t>(n);
        if (written > e.size) {
            ok = fail(error, QStringLiteral("entry larger than its header says: %1").arg(e.relative));
            break;
        }
        *budget -= n;
        if (*budget < 0) {
            ok = fail(error, QStringLiteral("archive unpacks too large"));
            break;
        }
        if (out.write(buffer, n) != n) {
            ok = fail(error, QStringLiteral("cannot write %1").arg(e.relative));
            break;
        }
    }
    if (ok && written != e.size)
        ok = fail(error, QStringLiteral("entry shorter than its header says: %1").arg(e.relative));
    zip_fclose(in);
    out.close();
    return ok;
}

// rename(2) that never replaces what is already there.
bool renameNew(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the flag: the folders are our own private ones,
    // so looking first is enough.
    struct stat st;
    return lstat(t.constData(), &st) != 0 && errno == ENOENT && std::rename(f.constData(), t.constData()) == 0;
}

// Moves everything the staging folder holds into dest. Nothing is put over
// an existing name; on a clash what was moved goes back, so dest is as it was.
bool moveInto(const QDir &staging, const QDir &dest, QString *error)
{
    const QStringList names =
        staging.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList moved;
    for (const QString &name : names) {
        if (renameNew(staging.filePath(name), dest.filePath(name))) {
            moved << name;
            continue;
        }
        for (const QString &back : qAsConst(moved))
            renameNew(dest.filePath(back), staging.filePath(back));
        return fail(error, QStringLiteral("already in the folder: %1").arg(name));
    }
    return true;
}

} // namespace

bool safeUnzip(const QString &archivePath, const QString &destDir, QString *error, qint64 maxBytes)
{
    const QDir dest(destDir);
    if (!dest.exists())
        return fail(error, QStringLiteral("no folder to unpack into"));

    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return fail(error, QStringLiteral("not a readable zip archive"));

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    QVector<Entry> entries;
    qint64 declared = 0;
    bool ok = count >= 0 && count <= kMaxArchiveEntries;
    if (!ok)
        fail(error, QStringLiteral("too many entries"));
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        const char *name = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
        if (!name || zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            ok = fail(error, QStringLiteral("unreadable entry"));
            break;
        }
        Entry e{index, QString(), false, st.size};
        const QString raw = QString::fromUtf8(name);
        if (!cleanName(raw, &e.relative, &e.isDir)) {
            ok = fail(error, QStringLiteral("entry outside the folder: %1").arg(raw));
            break;
        }
        const unsigned type = unixType(zip, index);
        if (type == S_IFDIR)
            e.isDir = true;
        else if (type != 0 && type != S_IFREG) {
            ok = fail(error, QStringLiteral("link or special file: %1").arg(raw));
            break;
        }
        if (e.isDir && type == S_IFREG) {
            ok = fail(error, QStringLiteral("file named like a folder: %1").arg(raw));
            break;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            ok = fail(error, QStringLiteral("encrypted entry: %1").arg(raw));
            break;
        }
        if (st.size > static_cast<zip_uint64_t>(maxBytes) || (declared += static_cast<qint64>(st.size)) > maxBytes) {
            ok = fail(error, QStringLiteral("archive unpacks too large"));
            break;
        }
        entries.append(e);
    }

    // A file entry must not sit where another entry needs a folder, and no
    // name may come twice; both would let one entry redirect another.
    if (ok) {
        QSet<QString> files;
        QSet<QString> folders;
        for (const Entry &e : entries) {
            const QStringList parts = e.relative.split(QLatin1Char('/'));
            QString prefix;
            for (int p = 0; p + 1 < parts.size(); ++p) {
                prefix += (p ? QStringLiteral("/") : QString()) + parts[p];
                folders.insert(prefix);
            }
            if (e.isDir)
                folders.insert(e.relative);
            else if (files.contains(e.relative)) {
                ok = fail(error, QStringLiteral("entry twice: %1").arg(e.relative));
                break;
            } else
                files.insert(e.relative);
        }
        for (const QString &f : qAsConst(files)) {
            if (ok && folders.contains(f))
                ok = fail(error, QStringLiteral("entry both file and folder: %1").arg(f));
        }
    }

    // Everything is written into a fresh private folder inside dest and
    // moved up only when the whole archive came out right; any refusal on
    // the way removes that folder whole.
    std::unique_ptr<QTemporaryDir> staging;
    if (ok) {
        staging = std::make_unique<QTemporaryDir>(dest.filePath(QStringLiteral(".unpack-XXXXXX")));
        if (!staging->isValid())
            ok = fail(error, QStringLiteral("cannot create a folder to unpack into"));
    }
    const QDir stage(ok ? staging->path() : QString());
    qint64 budget = maxBytes;
    for (int i = 0; ok && i < entries.size(); ++i) {
        const Entry &e = entries[i];
        const QString path = stage.filePath(e.relative);
        const QString folder = e.isDir ? path : QFileInfo(path).path();
        if (!stage.mkpath(folder)) {
            ok = fail(error, QStringLiteral("cannot create folder for %1").arg(e.relative));
            break;
        }
        if (!e.isDir)
            ok = writeEntry(zip, e, path, &budget, error);
    }
    zip_discard(zip);
    if (ok)
        ok = moveInto(stage, dest, error);
    return ok; // staging goes, with whatever is still in it
}
