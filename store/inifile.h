// The INI text of a settings file, read and written as QSettings reads and
// writes its IniFormat with the UTF-8 codec, so that the panel's files stay
// interchangeable with any QSettings reader:
// - "[section]" lines; keys outside any section under "[General]", and a
//   section that is itself named General as "[%General]";
// - section names and keys %-escaped ("%XX", "%UXXXX"), a backslash for '/';
// - values quoted where they hold ';', ',', '=' or an outer space, with
//   C-style escapes; commas outside quotes make a list;
// - the "@"-forms of values that are no plain text ("@ByteArray(...)",
//   "@Size(w h)", "@Invalid()", ...), and "@@" for a text that starts
//   with '@'.
// Parsing a file once and writing it from memory is what lets the store read
// a key for the cost of a stat.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

class IniDocument
{
public:
    // Replaces the content with the parse of data. False when a line is no
    // section, key or comment; the keys around it are kept all the same.
    bool parse(const QByteArray &data);
    QByteArray serialize() const;

    // key is a full key, "group/key" ("key" alone for the General section).
    bool value(const QString &key, QVariant *value) const;
    void setValue(const QString &key, const QVariant &value);
    // Whether the text holds key with just the text that value would give.
    bool holds(const QString &key, const QVariant &value) const;
    int size() const { return entries.size(); }

    // "group" + "/" + "key", with empty parts and the slashes around them
    // dropped, as QSettings names a key.
    static QString fullKey(const QString &group, const QString &key);

private:
    struct Entry {
        QVariant value;
        mutable QByteArray line; // "key=value\n" as written, made when first needed
    };
    QMap<QString, Entry> entries; // by full key
};
