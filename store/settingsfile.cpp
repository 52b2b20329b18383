#include "settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A change time this far behind the clock cannot be shared by a later
// change (file times advance in clock ticks of a few milliseconds); file
// systems that keep whole seconds only need more.
constexpr long kSettleNs = 100 * 1000 * 1000;
constexpr long kSettleCoarseNs = 2000L * 1000 * 1000;

// How often a file that changes while it is being read is read again.
constexpr int kReadAttempts = 3;

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool writeAll(int fd, const QByteArray &text)
{
    const char *p = text.constData();
    qint64 left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Reads at most limit + 1 bytes, so an oversized file shows as such
// without being read whole.
bool readAll(int fd, qint64 limit, QByteArray *text)
{
    text->clear();
    char buffer[65536];
    while (text->size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        text->append(buffer, int(n));
    }
    return true;
}

} // namespace

bool SettingsFile::Identity::operator==(const Identity &o) const
{
    if (exists != o.exists)
        return false;
    if (!exists)
        return true;
    return device == o.device && inode == o.inode && size == o.size && sameTime(mtime, o.mtime)
           && sameTime(ctime, o.ctime) && mode == o.mode;
}

SettingsFile::SettingsFile(std::function<QString()> locate) : locate(std::move(locate))
{
    setPath(this->locate());
}

void SettingsFile::setPath(const QString &path)
{
    filePath = path;
    encodedPath = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    encodedFolder = QFile::encodeName(folder);
    encodedParent = QFile::encodeName(QFileInfo(folder).absolutePath());
    known = false;
    seen = false;
    quietParent = Identity();
}

// Asking for the path builds a QSettings, which looks at several files: it
// is done only when the path can have moved, that is when the settings folder
// is missing and the file had been there or the folder's own folder is gone
// too (a test's temporary folder removed). Before the first write of a first
// start the folder is missing too, and the path stays.
bool SettingsFile::locateAgain(const struct timespec &now)
{
    struct stat st;
    if (::stat(encodedFolder.constData(), &st) == 0)
        return false;
    if (!seen && ::stat(encodedParent.constData(), &st) == 0) {
        const Identity parent = identityOf(st);
        if (settledAt(parent, now))
            quietParent = parent;
        return false;
    }
    const QString path = locate();
    if (path == filePath) {
        seen = false;
        return false;
    }
    setPath(path);
    return true;
}

SettingsFile::Identity SettingsFile::identityOf(const struct stat &st)
{
    Identity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    id.mode = st.st_mode;
    return id;
}

bool SettingsFile::settledAt(const Identity &id, const struct timespec &now)
{
    if (!id.exists)
        return true; // a file that appears is a change of identity
    const bool coarse = id.ctime.tv_nsec == 0 && id.mtime.tv_nsec == 0;
    return nanoseconds(now) - nanoseconds(id.ctime) > (coarse ? kSettleCoarseNs : kSettleNs);
}

void SettingsFile::forget()
{
    document.parse(QByteArray());
    bytes.clear();
}

// No file can appear in a missing settings folder before the folder itself
// does, which changes the folder it lies in: while that one stays as it was,
// one look at it answers for both.
bool SettingsFile::parentUnchanged()
{
    if (!quietParent.exists)
        return false;
    struct stat st;
    if (::stat(encodedParent.constData(), &st) == 0 && identityOf(st) == quietParent)
        return true;
    quietParent = Identity();
    return false;
}

// Brings the parse up to what the file holds now.
void SettingsFile::refresh()
{
    if (known && !identity.exists && parentUnchanged())
        return;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st;
    Identity current;
    if (::stat(encodedPath.constData(), &st) == 0) {
        current = identityOf(st);
    } else if (held.isEmpty() && locateAgain(now)) {
        // (Held changes go where the file was when they were made.)
        if (::stat(encodedPath.constData(), &st) == 0)
            current = identityOf(st);
    }
    seen = seen || current.exists;
    if (known && current == identity) {
        if (settled)
            return;
        if (!current.exists) {
            settled = true;
            return;
        }
        // Too recent to trust the identity alone: compare the content.
        const int fd = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
        QByteArray text;
        const bool same = fd >= 0 && readAll(fd, kMaxSize, &text) && text == bytes;
        if (fd >= 0)
            ::close(fd);
        if (same) {
            settled = settledAt(identity, now);
            return;
        }
    }
    load();
    for (const auto &kv : held)
        document.setValue(kv.first, kv.second);
}

void SettingsFile::load()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    known = true;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const int fd = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Missing, or not ours to read: the defaults, as an empty file.
            const int openError = errno;
            struct stat st;
            identity = ::stat(encodedPath.constData(), &st) == 0 ? identityOf(st) : Identity();
            unreadable = identity.exists;
            settled = settledAt(identity, now);
            forget();
            // Only a refusal lasts; a passing failure (no descriptor left,
            // no memory, an interrupted call) is tried again at the next
            // access instead of holding the file shut until it changes.
            if (unreadable && openError != EACCES && openError != EPERM)
                known = false;
            return;
        }
        unreadable = false;
        struct stat before, after;
        QByteArray text;
        const bool ok = ::fstat(fd, &before) == 0 && readAll(fd, kMaxSize, &text)
                        && ::fstat(fd, &after) == 0;
        ::close(fd);
        if (!ok) {
            identity = Identity();
            settled = false;
            unreadable = true;
            forget();
            return;
        }
        const Identity found = identityOf(before);
        if (!(identityOf(after) == found))
            continue; // written while it was read: read it again
        if (found.size > kMaxSize || text.size() > kMaxSize) {
            moveAside(found);
            return;
        }
        identity = found;
        settled = settledAt(identity, now);
        bytes = text;
        document.parse(bytes);
        return;
    }
    // Still changing: take nothing from it now (nor write over it), and look
    // again next time.
    identity = Identity();
    settled = false;
    known = false;
    unreadable = true;
    forget();
}

// A file far larger than any the panel writes (a runaway value, a wrong
// file copied over it) would take minutes to parse: it is kept under a name
// that says why, and the panel starts from the defaults.
void SettingsFile::moveAside(const Identity &found)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = filePath + QStringLiteral(".too-large-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = filePath + QStringLiteral(".too-large-") + stamp + QLatin1Char('-') + QString::number(n);
    forget();
    if (::rename(encodedPath.constData(), QFile::encodeName(aside).constData()) == 0) {
        std::fprintf(stderr,
                     "settings: %s holds %lld bytes, more than any settings file of the panel; "
                     "it was moved to %s and the defaults are used\n",
                     encodedPath.constData(), static_cast<long long>(found.size),
                     QFile::encodeName(aside).constData());
        identity = Identity();
        settled = true;
        known = true;
        return;
    }
    std::fprintf(stderr,
                 "settings: %s holds %lld bytes, more than any settings file of the panel, and "
                 "could not be moved aside (%s); the defaults are used\n",
                 encodedPath.constData(), static_cast<long long>(found.size), std::strerror(errno));
    // Its identity is kept, so it is not read again while it stays as it is.
    identity = found;
    settled = true;
    known = true;
}

bool SettingsFile::value(const QString &key, QVariant *value)
{
    refresh();
    return document.value(key, value);
}

bool SettingsFile::setValues(const QVector<QPair<QString, QVariant>> &values, Write when)
{
    refresh();
    if (unreadable) {
        // Written from the defaults, it would lose whatever it holds.
        std::fprintf(stderr, "settings: %s cannot be read, so it is not replaced\n",
                     encodedPath.constData());
        return false;
    }
    if (identity.exists && identity.size > kMaxSize) {
        // An oversized file that could not be moved aside is not replaced:
        // nothing of it is lost.
        std::fprintf(stderr, "settings: %s is not written while it is oversized\n",
                     encodedPath.constData());
        return false;
    }
    // A change the file already holds, word for word (the reload sends every
    // stored value again), is on disk as it stands.
    bool unchanged = true;
    for (const auto &kv : values)
        unchanged = unchanged && document.holds(kv.first, kv.second);
    if (unchanged)
        return true;
    for (const auto &kv : values)
        document.setValue(kv.first, kv.second);
    held += values;
    if (when == Write::Later)
        return true;
    return writeHeld();
}

bool SettingsFile::flush()
{
    if (held.isEmpty())
        return true;
    refresh();
    return writeHeld();
}

// Writes the document with every held change; the caller has brought it up
// to the file on disk.
bool SettingsFile::writeHeld()
{
    const QVector<QPair<QString, QVariant>> changes = held;
    held.clear();
    if (unreadable || (identity.exists && identity.size > kMaxSize)) {
        // Only after held changes: it became so since they were made.
        std::fprintf(stderr, "settings: %s cannot be replaced now; %d held changes are lost\n",
                     encodedPath.constData(), changes.size());
        known = false;
        refresh();
        return false;
    }
    const QByteArray text = document.serialize();
    Identity written;
    if (!replaceFile(text, &written)) {
        // The file is as it was: read it again rather than keep changes it
        // does not hold.
        known = false;
        refresh();
        return false;
    }
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    bytes = text;
    identity = written;
    settled = settledAt(identity, now);
    known = written.exists;
    seen = true;
    quietParent = Identity();
    return true;
}

// QSettings, wherever it still reads the file (another tool, a test), keeps
// its parse while the size and the modification time to the millisecond
// stay: two versions written within one millisecond must not share both. So
// each version gets a later millisecond than the one it replaces and than
// the last one written here.
bool SettingsFile::keepTimesApart(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    qint64 floorMs = lastWrittenMs;
    if (identity.exists)
        floorMs = std::max(floorMs, nanoseconds(identity.mtime) / 1000000);
    qint64 ms = nanoseconds(st.st_mtim) / 1000000;
    if (ms <= floorMs) {
        ms = floorMs + 1;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        if (::futimens(fd, times) != 0)
            return false;
    }
    lastWrittenMs = ms;
    return true;
}

bool SettingsFile::replaceFile(const QByteArray &text, Identity *written)
{
    // Through a symbolic link the file it points to is replaced, so the link
    // stays.
    QString target = filePath;
    struct stat link;
    if (::lstat(encodedPath.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const QString resolved = QFileInfo(filePath).canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QByteArray encodedTarget = QFile::encodeName(target);
    const QFileInfo info(target);
    const QByteArray dir = QFile::encodeName(info.absolutePath());

    const char *step = "create a temporary file in";
    int fd = -1;
    QByteArray temp;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = dir + "/." + QFile::encodeName(info.fileName()) + '.'
               + QByteArray::number(qint64(::getpid())) + '.'
               + QByteArray::number(qint64(nanoseconds(identity.ctime) + attempt), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == ENOENT && attempt == 0 && QDir().mkpath(info.absolutePath()))
            continue;
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0;
    if (ok && identity.exists) {
        step = "keep the permissions in";
        ok = ::fchmod(fd, identity.mode & 07777) == 0;
    }
    if (ok) {
        step = "write to";
        ok = writeAll(fd, text);
    }
    if (ok) {
        step = "set the time of a temporary file in";
        ok = keepTimesApart(fd);
    }
    if (ok) {
        step = "flush to disk in";
        ok = ::fdatasync(fd) == 0;
    }
    if (ok) {
        step = "replace the settings file in";
        ok = ::rename(temp.constData(), encodedTarget.constData()) == 0;
    }
    const int error = errno;
    if (!ok) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.constData());
        }
        QByteArray message = QByteArray("settings: could not ") + step + ' ' + dir;
        message += " (";
        message += std::strerror(error);
        message += "); ";
        message += encodedTarget + " is left as it was\n";
        // A drag repeats a failing write at every step: say it once until
        // a write succeeds again.
        if (message != lastFailure)
            std::fputs(message.constData(), stderr);
        lastFailure = message;
        return false;
    }
    lastFailure.clear();
    // The identity after the rename, which moves the change time on.
    struct stat st;
    *written = ::fstat(fd, &st) == 0 ? identityOf(st) : Identity();
    ::close(fd);
    return true;
}
