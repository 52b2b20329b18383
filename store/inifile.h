// The INI text of a settings file, read and written exactly as QSettings
// reads and writes its IniFormat with the UTF-8 codec: sections and keys
// %-escaped, "[General]" for keys outside any group and "[%General]" for a
// group of that name, values quoted and escaped, lists split at commas, the
// "@"-forms of other types. Parsing a file once and writing it from memory is
// what lets the store read a key for the cost of a stat.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

class IniDocument
{
public:
    // Replaces the content with the parse of data. False when a line is no
    // section, key or comment (the keys around it are kept, as QSettings
    // keeps them).
    bool parse(const QByteArray &data);
    QByteArray serialize() const;

    // key is a full key, "group/key" ("key" alone for the General section).
    bool value(const QString &key, QVariant *value) const;
    void setValue(const QString &key, const QVariant &value);
    // Whether the text holds key with just the text that value would give.
    bool holds(const QString &key, const QVariant &value) const;
    int size() const { return entries.size(); }

    // "group" + "/" + "key" with the slashes QSettings drops removed.
    static QString fullKey(const QString &group, const QString &key);

private:
    struct Entry {
        QVariant value;
        mutable QByteArray line; // "key=value", made when first written
    };
    QMap<QString, Entry> entries; // by full key, as QSettings sorts them
};
