#pragma once

#include <QLocale>

// The form and the windows ask for the Windows and macOS faces they were
// drawn with; map each to the installed face that fits it best, and put the
// CJK face of the user's language behind each (the update texts come in
// Chinese and Japanese). Call after the application object exists and
// before the first window is built: fonts already in use keep their faces.
// Calling again replaces the mapping.
void installFontSubstitutions(const QLocale &locale = QLocale::system());
