#include "fontsubstitutions.h"

#include <QFont>
#include <QStringList>

namespace {

struct Substitution {
    const char *family;
    const char *faces[2];  // first installed one wins
};

// Arial keeps its metrics with Liberation Sans, so the fixed-size displays
// still fit; the two Japanese UI faces go to IPA P Gothic; WenQuanYi Micro
// Hei stands behind each so Chinese text never falls back to boxes.
const Substitution kSubstitutions[] = {
    {"Arial", {"Liberation Sans", "WenQuanYi Micro Hei"}},
    {"Meiryo UI", {"IPAPGothic", "WenQuanYi Micro Hei"}},
    {"MS UI Gothic", {"IPAPGothic", "WenQuanYi Micro Hei"}},
    {"Lucida Grande", {"DejaVu Sans", "WenQuanYi Micro Hei"}},
};

} // namespace

void installFontSubstitutions()
{
    for (const Substitution &s : kSubstitutions) {
        QStringList faces;
        for (const char *face : s.faces)
            faces << QString::fromLatin1(face);
        QFont::insertSubstitutions(QString::fromLatin1(s.family), faces);
    }
}
