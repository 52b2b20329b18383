// One INI settings file on disk, read and written through a parse that is
// kept only while the file is provably the one that was parsed: every read
// first looks at the file's identity (device, inode, size, modification and
// change times to the nanosecond), so a file copied, restored or edited over
// it is read again, whatever times it carries. Every write replaces the file
// atomically (a temporary beside it, flushed to disk, renamed over it) before
// it returns, unless it is asked to wait for a flush.
#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <sys/types.h>
#include <time.h>

#include "inifile.h"

class SettingsFile
{
public:
    // locate gives the file's path. It is asked again when the file and its
    // folder are missing and either the file was there before or the folder
    // it would lie in is gone as well, so a settings folder that moves
    // (QSettings::setPath) is followed once the old one is gone; a first
    // start, before anything is stored, does not ask at every read.
    explicit SettingsFile(std::function<QString()> locate);
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    const QString &path() const { return filePath; }

    // The value of a full key ("group/key") as the file holds it now; false
    // when the key is missing (or the file is, or cannot be read).
    bool value(const QString &key, QVariant *value);

    // Stores every pair with one replacement of the file: afterwards the
    // file holds all of them, or, when the write fails, it is left as it was
    // and the failure is reported on standard error.
    //
    // With Write::Later the pairs are only held (every read sees them) until
    // flush() writes all that is held in one replacement. A file that changes
    // on disk meanwhile is read again, with the held pairs over it.
    enum class Write { Now, Later };
    bool setValues(const QVector<QPair<QString, QVariant>> &values, Write when = Write::Now);
    bool flush();

    // A file larger than this is no settings file the panel wrote: it is
    // moved aside rather than read.
    static constexpr qint64 kMaxSize = 1024 * 1024;

private:
    struct Identity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec mtime = {0, 0};
        struct timespec ctime = {0, 0};
        mode_t mode = 0;
        bool operator==(const Identity &o) const;
    };

    void refresh();
    bool locateAgain(const struct timespec &now);
    bool parentUnchanged();
    bool writeHeld();
    void load();
    void forget();
    bool replaceFile(const QByteArray &text, Identity *written);
    bool keepTimesApart(int fd);
    void moveAside(const Identity &found);
    static Identity identityOf(const struct stat &st);
    static bool settledAt(const Identity &id, const struct timespec &now);

    void setPath(const QString &path);

    std::function<QString()> locate;
    QString filePath;
    QByteArray encodedPath;
    QByteArray encodedFolder;
    QByteArray encodedParent; // the folder the settings folder lies in
    IniDocument document;
    QByteArray bytes;  // the text the parse was made from
    Identity identity; // the file's identity when it was read or written
    bool known = false;
    // The file's change time lies far enough before a look at it that any
    // later change must carry a later time; until then the content itself
    // is compared, since a change within the same clock tick can leave all
    // of the identity as it was.
    bool settled = false;
    bool unreadable = false; // there, but not ours to read
    bool seen = false; // the file has been there at this path
    // The settings folder's own folder, while the settings folder is missing
    // and that folder has not changed for long enough to tell any change by
    // its identity; exists is false otherwise.
    Identity quietParent;
    QVector<QPair<QString, QVariant>> held; // stored, not yet written
    QByteArray lastFailure; // the last write failure reported
    qint64 lastWrittenMs = 0; // modification time of the last version written
};
