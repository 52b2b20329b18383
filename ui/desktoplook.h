#pragma once

class QWidget;

// The form's style sheets were drawn for a desktop style that paints every
// indicator and popup on its own. Qt's style on Linux takes the colours of
// those sheets instead: the selectors' open lists keep a check-mark column
// that leaves no room for "COMPUTER 8", and the page's transparent
// background colour erases the ring of an unchecked radio button and the box
// of an unchecked check box. Mends both for every selector, radio button and
// check box under `window`, without touching their geometry or style sheets.
// Call once, after the form is built.
void installDesktopLook(QWidget *window);
