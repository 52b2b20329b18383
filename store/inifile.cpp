// The reader and writer are modelled on Qt's own INI code in QSettings and
// keep its helpers' names, so the two can be compared when Qt changes its
// format. That code is Qt's, under its licence (LGPL-3.0); this file is
// offered under the same terms.
#include "inifile.h"

#include <QDataStream>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Character classes of the line splitter.
enum : char { kSpace = 1, kSpecial = 2 };

char charTraits(uchar c)
{
    switch (c) {
    case '\t':
    case ' ':
        return kSpace;
    case '\n':
    case '\r':
        return kSpace | kSpecial;
    case '"':
    case ';':
    case '=':
    case '\\':
        return kSpecial;
    default:
        return 0;
    }
}

QTextCodec *utf8()
{
    static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    return codec;
}

QString normalizedKey(const QString &key)
{
    // Leading and trailing slashes dropped, runs of slashes made one.
    QString result;
    result.reserve(key.size());
    bool slash = false;
    for (const QChar c : key) {
        if (c == QLatin1Char('/')) {
            slash = !result.isEmpty();
            continue;
        }
        if (slash)
            result += QLatin1Char('/');
        slash = false;
        result += c;
    }
    return result;
}

// One logical line: leading blanks skipped, a ';' at its start makes it a
// comment, quotes hold line breaks and ';', a backslash joins the next line.
bool readIniLine(const QByteArray &data, int &dataPos, int &lineStart, int &lineLen, int &equalsPos)
{
    const int dataLen = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = dataPos;
    while (lineStart < dataLen && (charTraits(uchar(data.at(lineStart))) & kSpace))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        char ch = data.at(i);
        while (!(charTraits(uchar(ch)) & kSpecial)) {
            if (++i == dataLen)
                goto done;
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            if (i < dataLen) {
                const char next = data.at(i++);
                if (i < dataLen) {
                    const char after = data.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < dataLen && (ch = data.at(i)) != '\n' && ch != '\r')
                    ++i;
                while (i < dataLen && (charTraits(uchar(data.at(i))) & kSpace))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    dataPos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

// %XX and %UXXXX stand for one character, a backslash for a slash; other
// bytes are Latin-1.
void iniUnescapedKey(const QByteArray &key, int from, int to, QString &result)
{
    int i = from;
    result.reserve(result.size() + (to - from));
    while (i < to) {
        int ch = uchar(key.at(i));
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int numDigits = 2;
        int firstDigitPos = i + 1;
        if (key.at(i + 1) == 'U') {
            ++firstDigitPos;
            numDigits = 4;
        }
        if (firstDigitPos + numDigits > to) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        ch = key.mid(firstDigitPos, numDigits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ushort(ch));
        i = firstDigitPos + numDigits;
    }
}

void chopTrailingSpaces(QString &str, int limit)
{
    int n = str.size() - 1;
    QChar ch;
    while (n >= limit && ((ch = str.at(n)) == QLatin1Char(' ') || ch == QLatin1Char('\t')))
        str.truncate(n--);
}

// A value: quoted parts, C escapes, and commas outside quotes that make it a
// list. True for a list (in list), else the text is in text.
bool iniUnescapedStringList(const QByteArray &str, int from, int to, QString &text, QStringList &list)
{
    static const char escapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                          {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotedString = false;
    bool currentValueIsQuoted = false;
    int escapeVal = 0;
    int i = from;
    char ch;
    int chopLimit;

skipSpaces:
    while (i < to && ((ch = str.at(i)) == ' ' || ch == '\t'))
        ++i;

normal:
    chopLimit = text.size();
    while (i < to) {
        switch (str.at(i)) {
        case '\\':
            ++i;
            if (i >= to)
                goto end;
            ch = str.at(i++);
            for (const auto &code : escapeCodes) {
                if (ch == code[0]) {
                    text += QLatin1Char(code[1]);
                    goto normal;
                }
            }
            if (ch == 'x') {
                escapeVal = 0;
                if (i >= to)
                    goto end;
                ch = str.at(i);
                if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))
                    goto hexEscape;
            } else if (ch >= '0' && ch <= '7') {
                escapeVal = ch - '0';
                goto octEscape;
            } else if (ch == '\n' || ch == '\r') {
                if (i < to) {
                    const char ch2 = str.at(i);
                    if ((ch2 == '\n' || ch2 == '\r') && ch2 != ch)
                        ++i;
                }
            }
            // any other escaped character is dropped
            chopLimit = text.size();
            break;
        case '"':
            ++i;
            currentValueIsQuoted = true;
            inQuotedString = !inQuotedString;
            if (!inQuotedString)
                goto skipSpaces;
            break;
        case ',':
            if (!inQuotedString) {
                if (!currentValueIsQuoted)
                    chopTrailingSpaces(text, chopLimit);
                if (!isList) {
                    isList = true;
                    list.clear();
                }
                list.append(text);
                text.clear();
                currentValueIsQuoted = false;
                ++i;
                goto skipSpaces;
            }
            Q_FALLTHROUGH();
        default: {
            int j = i + 1;
            while (j < to) {
                ch = str.at(j);
                if (ch == '\\' || ch == '"' || ch == ',')
                    break;
                ++j;
            }
            text += utf8()->toUnicode(str.constData() + i, j - i);
            i = j;
        }
        }
    }
    if (!currentValueIsQuoted)
        chopTrailingSpaces(text, chopLimit);
    goto end;

hexEscape:
    if (i >= to) {
        text += QChar(ushort(escapeVal));
        goto end;
    }
    ch = str.at(i);
    if (ch >= 'a')
        ch -= 'a' - 'A';
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) {
        escapeVal <<= 4;
        escapeVal += int(std::strchr(kHexDigits, ch) - kHexDigits);
        ++i;
        goto hexEscape;
    }
    text += QChar(ushort(escapeVal));
    goto normal;

octEscape:
    if (i >= to) {
        text += QChar(ushort(escapeVal));
        goto end;
    }
    ch = str.at(i);
    if (ch >= '0' && ch <= '7') {
        escapeVal <<= 3;
        escapeVal += ch - '0';
        ++i;
        goto octEscape;
    }
    text += QChar(ushort(escapeVal));
    goto normal;

end:
    if (isList)
        list.append(text);
    return isList;
}

QStringList splitArgs(const QString &s, int idx)
{
    QStringList result;
    QString item;
    for (++idx; idx < s.size(); ++idx) {
        const QChar c = s.at(idx);
        if (c == QLatin1Char(')')) {
            result.append(item);
        } else if (c == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// A value serialised by QDataStream, limited to the plain types: a container
// read from a hand-edited file could announce any element count, and nothing
// the panel stores is one.
QVariant streamedVariant(const QByteArray &bytes, QDataStream::Version version)
{
    QDataStream peek(bytes);
    peek.setVersion(version);
    quint32 type = 0;
    peek >> type;
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        break;
    default:
        return QVariant();
    }
    QDataStream stream(bytes);
    stream.setVersion(version);
    QVariant result;
    stream >> result;
    return result;
}

QVariant stringToVariant(const QString &s)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                return QVariant(s.midRef(11, s.size() - 12).toLatin1());
            } else if (s.startsWith(QLatin1String("@String("))) {
                return QVariant(s.midRef(8, s.size() - 9).toString());
            } else if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
                const bool dateTime = s.at(1) == QLatin1Char('D');
                return streamedVariant(s.midRef(dateTime ? 10 : 9).toLatin1(),
                                       dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            } else if (s.startsWith(QLatin1String("@Rect("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 4)
                    return QVariant(QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt()));
            } else if (s.startsWith(QLatin1String("@Size("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 2)
                    return QVariant(QSize(args[0].toInt(), args[1].toInt()));
            } else if (s.startsWith(QLatin1String("@Point("))) {
                const QStringList args = splitArgs(s, 6);
                if (args.size() == 2)
                    return QVariant(QPoint(args[0].toInt(), args[1].toInt()));
            } else if (s == QLatin1String("@Invalid()")) {
                return QVariant();
            }
        }
        if (s.startsWith(QLatin1String("@@")))
            return QVariant(s.mid(1));
    }
    return QVariant(s);
}

QVariant stringListToVariant(const QStringList &list)
{
    QStringList out = list;
    for (int i = 0; i < out.size(); ++i) {
        const QString &str = out.at(i);
        if (!str.startsWith(QLatin1Char('@')))
            continue;
        if (str.size() >= 2 && str.at(1) == QLatin1Char('@')) {
            out[i].remove(0, 1);
            continue;
        }
        QVariantList variants;
        variants.reserve(list.size());
        for (const QString &item : list)
            variants.append(stringToVariant(item));
        return variants;
    }
    return out;
}

// ---------------------------------------------------------------- writing

void iniEscapedKey(const QString &key, QByteArray &result)
{
    result.reserve(result.size() + key.size() * 3 / 2);
    for (const QChar c : key) {
        uint ch = c.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
                   || ch == '_' || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += kHexDigits[ch / 16];
            result += kHexDigits[ch % 16];
        } else {
            result += "%U";
            char hex[4];
            for (int i = 3; i >= 0; --i) {
                hex[i] = kHexDigits[ch % 16];
                ch >>= 4;
            }
            result.append(hex, 4);
        }
    }
}

void iniEscapedString(const QString &str, QByteArray &result)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // Latin-1 payloads of the "@"-forms stay escaped bytes.
    const bool useCodec = !str.startsWith(QLatin1String("@ByteArray("))
                          && !str.startsWith(QLatin1String("@Variant("));
    const int startPos = result.size();
    result.reserve(startPos + str.size() * 3 / 2);
    const QChar *unicode = str.unicode();
    for (int i = 0; i < str.size(); ++i) {
        const uint ch = unicode[i].unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit
            && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !useCodec)) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (ch >= 0x7F) {
                // A surrogate pair is encoded whole, so characters outside
                // the basic plane survive.
                int n = 1;
                if (QChar::isHighSurrogate(ch) && i + 1 < str.size() && unicode[i + 1].isLowSurrogate())
                    n = 2;
                result += QString::fromRawData(unicode + i, n).toUtf8();
                i += n - 1;
            } else {
                result += char(ch);
            }
        }
    }
    if (needsQuotes
        || (startPos < result.size() && (result.at(startPos) == ' ' || result.at(result.size() - 1) == ' '))) {
        result.insert(startPos, '"');
        result += '"';
    }
}

QString variantToString(const QVariant &v)
{
    QString result;
    switch (v.userType()) {
    case QMetaType::UnknownType:
        result = QLatin1String("@Invalid()");
        break;
    case QMetaType::QByteArray: {
        const QByteArray a = v.toByteArray();
        result = QLatin1String("@ByteArray(") + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
        break;
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence:
        result = v.toString();
        if (result.contains(QChar::Null))
            result = QLatin1String("@String(") + result + QLatin1Char(')');
        else if (result.startsWith(QLatin1Char('@')))
            result.prepend(QLatin1Char('@'));
        break;
    case QMetaType::QRect: {
        const QRect r = qvariant_cast<QRect>(v);
        result = QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
        break;
    }
    case QMetaType::QSize: {
        const QSize s = qvariant_cast<QSize>(v);
        result = QString::asprintf("@Size(%d %d)", s.width(), s.height());
        break;
    }
    case QMetaType::QPoint: {
        const QPoint p = qvariant_cast<QPoint>(v);
        result = QString::asprintf("@Point(%d %d)", p.x(), p.y());
        break;
    }
    default: {
        QByteArray a;
        {
            QDataStream s(&a, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_4_0);
            s << v;
        }
        result = QLatin1String("@Variant(") + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
        break;
    }
    }
    return result;
}

void iniEscapedValue(const QVariant &value, QByteArray &result)
{
    // A one-item list is written as its item, like any other value.
    if (value.userType() == QMetaType::QStringList
        || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            result += "@Invalid()";
            return;
        }
        for (int i = 0; i < items.size(); ++i) {
            if (i != 0)
                result += ", ";
            iniEscapedString(variantToString(items.at(i)), result);
        }
        return;
    }
    iniEscapedString(variantToString(value), result);
}

} // namespace

QString IniDocument::fullKey(const QString &group, const QString &key)
{
    const QString g = normalizedKey(group);
    const QString k = normalizedKey(key);
    if (k.isEmpty())
        return QString();
    return g.isEmpty() ? k : g + QLatin1Char('/') + k;
}

bool IniDocument::parse(const QByteArray &data)
{
    entries.clear();

    // First the file is cut into sections; a section that appears twice is
    // read as one.
    QMap<QString, QByteArray> sections;
    QString currentSection;
    int currentSectionStart = 0;
    int dataPos = 0;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = 0;
    bool ok = true;

    const auto flush = [&] {
        QByteArray &text = sections[currentSection];
        if (!text.isEmpty())
            text.append('\n');
        text += data.mid(currentSectionStart, lineStart - currentSectionStart);
    };

    if (data.size() >= 3 && uchar(data[0]) == 0xef && uchar(data[1]) == 0xbb && uchar(data[2]) == 0xbf)
        dataPos = 3;

    while (readIniLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        if (data.at(lineStart) == '[') {
            flush();
            QByteArray name;
            const int close = data.indexOf(']', lineStart);
            if (close == -1 || close >= lineStart + lineLen) {
                ok = false;
                name = data.mid(lineStart + 1, lineLen - 1);
            } else {
                name = data.mid(lineStart + 1, close - lineStart - 1);
            }
            name = name.trimmed();
            if (qstricmp(name.constData(), "general") == 0) {
                currentSection.clear();
            } else {
                if (qstricmp(name.constData(), "%general") == 0) {
                    currentSection = QLatin1String(name.constData() + 1);
                } else {
                    currentSection.clear();
                    iniUnescapedKey(name, 0, name.size(), currentSection);
                }
                currentSection += QLatin1Char('/');
            }
            currentSectionStart = dataPos;
        }
    }
    flush();

    // Then each section's keys, in the order of the section names.
    QStringList list;
    for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
        const QByteArray &text = *s;
        int pos = 0;
        while (readIniLine(text, pos, lineStart, lineLen, equalsPos)) {
            if (equalsPos == -1) {
                if (text.at(lineStart) != ';')
                    ok = false;
                continue;
            }
            int keyEnd = equalsPos;
            char ch;
            while (keyEnd > lineStart && ((ch = text.at(keyEnd - 1)) == ' ' || ch == '\t'))
                --keyEnd;
            QString key = s.key();
            iniUnescapedKey(text, lineStart, keyEnd, key);
            QString str;
            const bool isList = iniUnescapedStringList(text, equalsPos + 1, lineStart + lineLen, str, list);
            const QVariant value = isList ? stringListToVariant(list) : stringToVariant(str);
            // A key read twice keeps its last value.
            entries.insert(key, Entry{value, QByteArray()});
        }
    }
    return ok;
}

bool IniDocument::value(const QString &key, QVariant *value) const
{
    const auto it = entries.constFind(key);
    if (it == entries.cend())
        return false;
    *value = it->value;
    return true;
}

namespace {

QByteArray entryLine(const QString &key, const QVariant &value)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    QByteArray line;
    iniEscapedKey(slash == -1 ? key : key.mid(slash + 1), line);
    line += '=';
    iniEscapedValue(value, line);
    line += '\n';
    return line;
}

} // namespace

void IniDocument::setValue(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return;
    // Kept as a parse of the text written gives it back (a boolean as the
    // text "true", a one-item list as its item), so a value reads the same
    // before and after the file is parsed again. An escaped key holds no
    // '=', so the first one ends it.
    const QByteArray line = entryLine(key, value);
    const int equals = line.indexOf('=');
    QString text;
    QStringList list;
    const bool isList = iniUnescapedStringList(line, equals + 1, line.size() - 1, text, list);
    entries.insert(key, Entry{isList ? stringListToVariant(list) : stringToVariant(text), line});
}

bool IniDocument::holds(const QString &key, const QVariant &value) const
{
    const auto it = entries.constFind(key);
    if (it == entries.cend())
        return false;
    if (it->line.isEmpty())
        it->line = entryLine(key, it->value);
    return it->line == entryLine(key, value);
}

QByteArray IniDocument::serialize() const
{
    // Sections by the first part of the key, in the order of their names.
    struct Section {
        QString name;
        QVector<QMap<QString, Entry>::const_iterator> keys;
    };
    QHash<QString, int> index;
    QVector<Section> sections;
    int size = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString &key = it.key();
        const int slash = key.indexOf(QLatin1Char('/'));
        const QString name = slash == -1 ? QString() : key.left(slash);
        auto found = index.constFind(name);
        if (found == index.cend()) {
            found = index.insert(name, sections.size());
            sections.append(Section{name, {}});
        }
        sections[*found].keys.append(it);
        if (it->line.isEmpty())
            it->line = entryLine(key, it->value);
        size += it->line.size();
    }
    std::sort(sections.begin(), sections.end(),
              [](const Section &a, const Section &b) { return a.name < b.name; });

    QByteArray out;
    out.reserve(size + sections.size() * 24);
    for (int s = 0; s < sections.size(); ++s) {
        QByteArray header;
        iniEscapedKey(sections[s].name, header);
        if (header.isEmpty())
            header = "[General]";
        else if (qstricmp(header.constData(), "general") == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        if (s != 0)
            out += '\n';
        out += header;
        out += '\n';
        for (const auto &it : sections[s].keys)
            out += it->line;
    }
    return out;
}
