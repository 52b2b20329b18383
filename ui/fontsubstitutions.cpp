#include "fontsubstitutions.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

namespace {

const char kLatinArial[] = "Liberation Sans"; // Arial's metrics, so fixed displays still fit
const char kLatinMac[] = "DejaVu Sans";
const char kJapanese[] = "IPAPGothic";
const char kChinese[] = "WenQuanYi Micro Hei";

void substitute(const QString &family, const QStringList &faces)
{
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, faces);
}

} // namespace

void installFontSubstitutions(const QLocale &locale)
{
    // The first installed face serves the text; the others stand behind it,
    // in order, for characters it lacks. Chinese text must not be drawn
    // with the Japanese face's glyph shapes, nor Japanese with the Chinese.
    const bool chinese = locale.language() == QLocale::Chinese;
    const QStringList cjk = chinese ? QStringList{kChinese, kJapanese} : QStringList{kJapanese, kChinese};

    substitute(QStringLiteral("Arial"), QStringList{kLatinArial} + cjk);
    substitute(QStringLiteral("Lucida Grande"), QStringList{kLatinMac} + cjk);
    substitute(QStringLiteral("Meiryo UI"), QStringList{kJapanese, kChinese});
    substitute(QStringLiteral("MS UI Gothic"), QStringList{kJapanese, kChinese});

    // Windows that set no family use the application's font.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QString family = QGuiApplication::font().family();
        if (!family.isEmpty() && family != QLatin1String("Arial") && family != QLatin1String("Lucida Grande"))
            substitute(family, cjk);
    }
}
