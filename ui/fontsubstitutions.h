#pragma once

// The form and the windows ask for the Windows and macOS faces they were
// drawn with; map each to the installed face that fits it best. Call once,
// after the application object exists and before the first window is built.
void installFontSubstitutions();
