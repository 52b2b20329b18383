#include "inifile.h"

#include <QDataStream>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTextCodec>
#include <QVector>

#include <algorithm>

namespace {

// ---------------------------------------------------------------- bytes

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isWhite(char c)
{
    return isBlank(c) || isLineBreak(c);
}

int digitValue(uint c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = int(c - '0');
    else if (c >= 'a' && c <= 'f')
        v = int(c - 'a') + 10;
    else if (c >= 'A' && c <= 'F')
        v = int(c - 'A') + 10;
    return v < base ? v : -1;
}

const char kUpperHex[] = "0123456789ABCDEF";

// The files are UTF-8; each run of plain text in a value is decoded by
// itself, as QSettings decodes it (a byte order mark opening a run is
// dropped, a broken sequence becomes U+FFFD).
QString decodeText(const char *bytes, int size)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    return utf8->toUnicode(bytes, size);
}

// ---------------------------------------------------------------- statements

// One logical line of the file: [begin, end), and where its first '=' outside
// quotes lies (-1 for none).
struct Statement {
    int begin = 0;
    int end = 0;
    int assign = -1;
};

// Cuts a file into statements. Blank lines and comments (a ';' opening a
// line, up to the line's end) are passed over. Inside double quotes a line
// break or ';' is text; outside them ';' ends the statement and starts a
// comment. A backslash takes the byte after it along, which is how a value
// goes on over a line break.
class StatementReader
{
public:
    StatementReader(const QByteArray &text, int from) : p(text.constData()), n(text.size()), pos(from) {}

    bool next(Statement *s)
    {
        skipWhite();
        s->begin = pos;
        s->assign = -1;
        bool quoted = false;
        while (pos < n) {
            const char c = p[pos];
            if (c == ';' && pos == s->begin) {
                skipComment();
                s->begin = pos;
                continue;
            }
            if (!quoted && (isLineBreak(c) || c == ';'))
                break;
            if (c == '\\') {
                takeEscaped();
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            else if (c == '=' && !quoted && s->assign < 0)
                s->assign = pos;
            ++pos;
        }
        s->end = pos;
        return s->end > s->begin;
    }

private:
    void skipWhite()
    {
        while (pos < n && isWhite(p[pos]))
            ++pos;
    }

    void skipComment()
    {
        while (pos < n && !isLineBreak(p[pos]))
            ++pos;
        skipWhite();
    }

    // The backslash and the byte it escapes; an escaped CR LF (or LF CR) is
    // one line break.
    void takeEscaped()
    {
        ++pos;
        if (pos >= n)
            return;
        const char escaped = p[pos++];
        if (pos < n && isLineBreak(escaped) && isLineBreak(p[pos]) && p[pos] != escaped)
            ++pos;
    }

    const char *p;
    int n;
    int pos;
};

// ---------------------------------------------------------------- keys

// %XX and %UXXXX are one UTF-16 unit each, a backslash is a slash, any other
// byte is Latin-1. The digits are read as QByteArray reads a base-16 number,
// since that is what QSettings does with them; a '%' that they do not follow
// stands for itself.
QString decodeKey(const char *p, int from, int to)
{
    QString key;
    key.reserve(to - from);
    int i = from;
    while (i < to) {
        const char c = p[i];
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < to) {
            const bool wide = p[i + 1] == 'U';
            const int digits = wide ? i + 2 : i + 1;
            const int count = wide ? 4 : 2;
            if (digits + count <= to) {
                bool ok = false;
                const int code = QByteArray(p + digits, count).toInt(&ok, 16);
                if (ok) {
                    key += QChar(ushort(code));
                    i = digits + count;
                    continue;
                }
            }
        }
        key += QLatin1Char(c);
        ++i;
    }
    return key;
}

void encodeKey(const QString &key, QByteArray &out)
{
    for (const QChar ch : key) {
        const ushort c = ch.unicode();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || c == '_' || c == '-' || c == '.';
        if (plain) {
            out += char(c);
        } else if (c == '/') {
            out += '\\';
        } else if (c < 0x100) {
            out += '%';
            out += kUpperHex[c >> 4];
            out += kUpperHex[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kUpperHex[(c >> shift) & 0xF];
        }
    }
}

// A section line: the name runs to the first ']' (to the line's end when the
// line has none, which is a fault). Returned with the '/' its keys follow,
// or empty for the General section.
QString sectionPrefix(const QByteArray &text, const Statement &s, bool *wellFormed)
{
    int close = text.indexOf(']', s.begin);
    if (close < 0 || close >= s.end) {
        *wellFormed = false;
        close = s.end;
    }
    const QByteArray name = text.mid(s.begin + 1, close - s.begin - 1).trimmed();
    // The whole name counts, NUL bytes and all.
    const auto named = [&name](const char *word) {
        const int length = int(qstrlen(word));
        return name.size() == length && qstrnicmp(name.constData(), word, uint(length)) == 0;
    };
    if (named("general"))
        return QString();
    if (named("%general"))
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    return decodeKey(name.constData(), 0, name.size()) + QLatin1Char('/');
}

// ---------------------------------------------------------------- values

// "@Rect(1 2 3 4)" and the like: the words after the '(' at open. A space
// ends a word; a ')' ends one too but the next word goes on from it, which
// only matters to texts that were never written as such a form.
QStringList formArguments(const QString &text, int open)
{
    QStringList words;
    QString word;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ')) {
            words.append(word);
            word.clear();
        } else if (c == QLatin1Char(')')) {
            words.append(word);
        } else {
            word += c;
        }
    }
    return words;
}

// A QDataStream of one QVariant. Only plain types are taken: a container
// read from a hand-edited file could announce any number of elements, and
// the panel never stores one.
QVariant streamedValue(const QByteArray &bytes, QDataStream::Version version)
{
    QDataStream peek(bytes);
    peek.setVersion(version);
    quint32 type = 0;
    peek >> type;
    static const QVector<int> plainTypes = {
        QMetaType::Bool,      QMetaType::Int,        QMetaType::UInt,     QMetaType::LongLong,
        QMetaType::ULongLong, QMetaType::Double,     QMetaType::Float,    QMetaType::Short,
        QMetaType::UShort,    QMetaType::Char,       QMetaType::UChar,    QMetaType::QChar,
        QMetaType::QString,   QMetaType::QByteArray, QMetaType::QDate,    QMetaType::QTime,
        QMetaType::QDateTime, QMetaType::QRect,      QMetaType::QSize,    QMetaType::QPoint};
    if (!plainTypes.contains(int(type)))
        return QVariant();
    QDataStream stream(bytes);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    return value;
}

// The value a text stands for: itself, or what its "@"-form says.
QVariant textValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    const auto opens = [&text](const char *tag) { return text.startsWith(QLatin1String(tag)); };
    if (text.endsWith(QLatin1Char(')'))) {
        const int inner = text.indexOf(QLatin1Char('(')) + 1;
        if (opens("@ByteArray("))
            return text.mid(inner, text.size() - inner - 1).toLatin1();
        if (opens("@String("))
            return text.mid(inner, text.size() - inner - 1);
        if (opens("@Variant("))
            return streamedValue(text.mid(inner).toLatin1(), QDataStream::Qt_4_0);
        if (opens("@DateTime("))
            return streamedValue(text.mid(inner).toLatin1(), QDataStream::Qt_5_6);
        if (opens("@Rect(")) {
            const QStringList a = formArguments(text, inner - 1);
            if (a.size() == 4)
                return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (opens("@Size(")) {
            const QStringList a = formArguments(text, inner - 1);
            if (a.size() == 2)
                return QSize(a[0].toInt(), a[1].toInt());
        } else if (opens("@Point(")) {
            const QStringList a = formArguments(text, inner - 1);
            if (a.size() == 2)
                return QPoint(a[0].toInt(), a[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (opens("@@"))
        return text.mid(1);
    return text;
}

// A list stays a list of texts unless one item is an "@"-form; then every
// item is read as a value.
QVariant listValue(const QStringList &items)
{
    QStringList texts = items;
    for (QString &text : texts) {
        if (!text.startsWith(QLatin1Char('@')))
            continue;
        if (!text.startsWith(QLatin1String("@@"))) {
            QVariantList values;
            values.reserve(items.size());
            for (const QString &item : items)
                values.append(textValue(item));
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

// The right-hand side of a key line. Blanks around an item are dropped
// unless the item was quoted or they came from an escape; a comma outside
// quotes starts the next item of a list.
class ValueReader
{
public:
    ValueReader(const char *p, int from, int to) : p(p), pos(from), to(to) {}

    QVariant read()
    {
        skipBlanks();
        bool trimAtEnd = true;
        while (pos < to) {
            const char c = p[pos];
            if (c == '\\') {
                if (!readEscape()) {
                    // A value that ends in an unfinished escape keeps its
                    // trailing blanks.
                    trimAtEnd = false;
                    break;
                }
            } else if (c == '"') {
                ++pos;
                itemQuoted = true;
                inQuotes = !inQuotes;
                if (!inQuotes) {
                    skipBlanks();
                    kept = item.size();
                }
            } else if (c == ',' && !inQuotes) {
                finishItem();
                ++pos;
                skipBlanks();
            } else {
                readRun();
            }
        }
        if (trimAtEnd && !itemQuoted)
            trimBlanks();
        if (!isList)
            return textValue(item);
        items.append(item);
        return listValue(items);
    }

private:
    void skipBlanks()
    {
        while (pos < to && isBlank(p[pos]))
            ++pos;
    }

    void trimBlanks()
    {
        int size = item.size();
        while (size > kept && (item.at(size - 1) == QLatin1Char(' ') || item.at(size - 1) == QLatin1Char('\t')))
            --size;
        item.truncate(size);
    }

    void finishItem()
    {
        if (!itemQuoted)
            trimBlanks();
        isList = true;
        items.append(item);
        item.clear();
        itemQuoted = false;
        kept = 0;
    }

    // Plain text up to the next byte that means something here (a comma
    // inside quotes is plain text and may open the run).
    void readRun()
    {
        int end = pos + 1;
        while (end < to && p[end] != '\\' && p[end] != '"' && p[end] != ',')
            ++end;
        item += decodeText(p + pos, end - pos);
        pos = end;
    }

    // Adds the digits of a numeric escape from pos on as one UTF-16 unit
    // (longer numbers keep their low 16 bits).
    void readNumber(int base)
    {
        uint code = 0;
        int digit;
        while (pos < to && (digit = digitValue(uchar(p[pos]), base)) >= 0) {
            code = code * uint(base) + uint(digit);
            ++pos;
        }
        item += QChar(ushort(code));
    }

    // False when the value ends before the escape is complete.
    bool readEscape()
    {
        ++pos;
        if (pos >= to)
            return false;
        const char e = p[pos++];
        switch (e) {
        case 'a': item += QLatin1Char('\a'); break;
        case 'b': item += QLatin1Char('\b'); break;
        case 'f': item += QLatin1Char('\f'); break;
        case 'n': item += QLatin1Char('\n'); break;
        case 'r': item += QLatin1Char('\r'); break;
        case 't': item += QLatin1Char('\t'); break;
        case 'v': item += QLatin1Char('\v'); break;
        case '"':
        case '?':
        case '\'':
        case '\\':
            item += QLatin1Char(e);
            break;
        case 'x':
            if (pos >= to)
                return false;
            if (digitValue(uchar(p[pos]), 16) >= 0)
                readNumber(16);
            break; // "\x" without a digit stands for nothing
        case '\n':
        case '\r':
            // The value goes on after the line break.
            if (pos < to && isLineBreak(p[pos]) && p[pos] != e)
                ++pos;
            break;
        default:
            if (e >= '0' && e <= '7') {
                --pos;
                readNumber(8);
            }
            break; // any other escaped byte is dropped
        }
        kept = item.size();
        return true;
    }

    const char *p;
    int pos;
    const int to;
    QString item;
    QStringList items;
    bool isList = false;
    bool inQuotes = false;
    bool itemQuoted = false;
    int kept = 0; // the item's first characters that trimming leaves alone
};

// ---------------------------------------------------------------- writing

QString latin1(const QByteArray &bytes)
{
    // Every byte, NULs included, as one character.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// The text of a value before it is escaped.
QString valueText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + latin1(value.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint pt = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(pt.x()).arg(pt.y());
    }
    default: {
        QByteArray streamed;
        {
            QDataStream stream(&streamed, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_4_0);
            stream << value;
        }
        return QLatin1String("@Variant(") + latin1(streamed) + QLatin1Char(')');
    }
    }
}

// The short escape of a character, or 0.
char shortEscape(ushort c)
{
    switch (c) {
    case 0: return '0';
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
    }
}

void encodeText(const QString &text, QByteArray &out)
{
    // The payloads of these forms are bytes: above ASCII they stay escapes
    // instead of becoming UTF-8.
    const bool bytePayload = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("));
    const int start = out.size();
    bool quote = false;
    // After "\0" or "\xNN" a hex digit would be read as part of the number,
    // so it is escaped too.
    bool afterNumber = false;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=')
            quote = true;
        if (afterNumber && digitValue(c, 16) >= 0) {
            out += "\\x";
            out += QByteArray::number(c, 16);
            continue;
        }
        afterNumber = false;
        if (const char e = shortEscape(c)) {
            out += '\\';
            out += e;
            afterNumber = c == 0;
        } else if (c < 0x20 || (c >= 0x7F && bytePayload)) {
            out += "\\x";
            out += QByteArray::number(c, 16);
            afterNumber = true;
        } else if (c < 0x7F) {
            out += char(c);
        } else {
            // A surrogate pair is one character, so one UTF-8 sequence.
            const bool pair = QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate();
            out += text.mid(i, pair ? 2 : 1).toUtf8();
            if (pair)
                ++i;
        }
    }
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void encodeValue(const QVariant &value, QByteArray &out)
{
    // A one-item QVariantList is no list here: it goes out as a streamed value.
    const int type = value.userType();
    const bool list = type == QMetaType::QStringList
                      || (type == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        encodeText(valueText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        encodeText(valueText(items.at(i)), out);
    }
}

// Where a full key's section name ends (-1 for the General section).
int sectionEnd(const QString &key)
{
    return key.indexOf(QLatin1Char('/'));
}

QByteArray keyLine(const QString &key, const QVariant &value)
{
    QByteArray line;
    encodeKey(key.mid(sectionEnd(key) + 1), line);
    line += '=';
    encodeValue(value, line);
    line += '\n';
    return line;
}

// What reading the text back gives for a value written as line.
QVariant valueOfLine(const QByteArray &line)
{
    // An escaped key holds no '=', so the first one ends it.
    const int assign = line.indexOf('=');
    return ValueReader(line.constData(), assign + 1, line.size() - 1).read();
}

} // namespace

QString IniDocument::fullKey(const QString &group, const QString &key)
{
    // A group alone names no key.
    if (key.count(QLatin1Char('/')) == key.size())
        return QString();
    QString full;
    full.reserve(group.size() + key.size() + 1);
    for (const QString *part : {&group, &key}) {
        for (const QStringRef &piece : part->splitRef(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (!full.isEmpty())
                full += QLatin1Char('/');
            full += piece;
        }
    }
    return full;
}

bool IniDocument::parse(const QByteArray &data)
{
    entries.clear();
    bool wellFormed = true;

    // The statements of each section in the order they come; a section that
    // is opened twice gathers both parts.
    QMap<QString, QVector<Statement>> sections;
    QVector<Statement> *current = &sections[QString()];
    const bool byteOrderMark = data.startsWith("\xef\xbb\xbf");
    StatementReader reader(data, byteOrderMark ? 3 : 0);
    Statement s;
    bool more = reader.next(&s);
    while (more && data.at(s.begin) != '[') {
        current->append(s);
        more = reader.next(&s);
    }
    if (byteOrderMark) {
        // A byte order mark may open a section line, but QSettings reads it
        // as part of the text before the first section, not as white space.
        current->clear();
        const QByteArray head = data.left(more ? s.begin : data.size());
        StatementReader again(head, 0);
        Statement h;
        while (again.next(&h))
            current->append(h);
    }
    for (; more; more = reader.next(&s)) {
        if (data.at(s.begin) == '[')
            current = &sections[sectionPrefix(data, s, &wellFormed)];
        else
            current->append(s);
    }

    // Sections in the order of their names, so that where two spellings
    // name one key, the one QSettings keeps wins.
    const char *const p = data.constData();
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        for (const Statement &line : *section) {
            if (line.assign < 0) {
                wellFormed = false;
                continue;
            }
            int keyEnd = line.assign;
            while (keyEnd > line.begin && isBlank(p[keyEnd - 1]))
                --keyEnd;
            const QString key = section.key() + decodeKey(p, line.begin, keyEnd);
            entries.insert(key, Entry{ValueReader(p, line.assign + 1, line.end).read(), QByteArray()});
        }
    }
    return wellFormed;
}

bool IniDocument::value(const QString &key, QVariant *value) const
{
    const auto it = entries.constFind(key);
    if (it == entries.cend())
        return false;
    *value = it->value;
    return true;
}

void IniDocument::setValue(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return;
    // Kept as the text written reads back (a boolean as "true", a one-item
    // string list as its item), so a value reads the same before and after
    // the file is parsed again.
    QByteArray line = keyLine(key, value);
    QVariant stored = valueOfLine(line);
    entries.insert(key, Entry{std::move(stored), std::move(line)});
}

bool IniDocument::holds(const QString &key, const QVariant &value) const
{
    const auto it = entries.constFind(key);
    if (it == entries.cend())
        return false;
    if (it->line.isEmpty())
        it->line = keyLine(key, it->value);
    return it->line == keyLine(key, value);
}

QByteArray IniDocument::serialize() const
{
    // A section's keys follow one another in the order of full keys (they
    // share the section's name and its '/'), and only keys of the General
    // section can lie between other sections. So the runs of keys with one
    // section name, ordered by that name, give the sections in turn.
    struct Run {
        QStringRef section;
        QMap<QString, Entry>::const_iterator first;
        int count;
    };
    QVector<Run> runs;
    int size = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString &key = it.key();
        if (it->line.isEmpty())
            it->line = keyLine(key, it->value);
        size += it->line.size();
        const int end = sectionEnd(key);
        const QStringRef section = end < 0 ? QStringRef() : key.leftRef(end);
        if (!runs.isEmpty() && runs.last().section == section)
            ++runs.last().count;
        else
            runs.append(Run{section, it, 1});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.section < b.section; });

    QByteArray out;
    out.reserve(size + runs.size() * 24);
    for (int r = 0; r < runs.size(); ++r) {
        const Run &run = runs.at(r);
        if (r == 0 || runs.at(r - 1).section != run.section) {
            if (r > 0)
                out += '\n';
            QByteArray header;
            encodeKey(run.section.toString(), header);
            if (header.isEmpty())
                header = "General";
            else if (qstricmp(header.constData(), "general") == 0)
                header = "%General";
            out += '[';
            out += header;
            out += "]\n";
        }
        auto it = run.first;
        for (int n = 0; n < run.count; ++n, ++it)
            out += it->line;
    }
    return out;
}
