// Drawing helpers and the palette shared by every picture of the panel.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRect>
#include <QString>

namespace pal {
// One dark palette for the whole panel, so pages and parts match.
const QColor body(0x17, 0x19, 0x1d);
const QColor headTop(0x1d, 0x1f, 0x24);
const QColor headBottom(0x10, 0x11, 0x14);
const QColor line(0x34, 0x38, 0x3f);
const QColor panel(0x21, 0x24, 0x29);
const QColor panelHi(0x2e, 0x32, 0x38);
const QColor panelLo(0x12, 0x13, 0x16);
const QColor field(0x09, 0x0a, 0x0c);
const QColor fieldBorder(0x3e, 0x43, 0x4b);
const QColor caption(0xb4, 0xba, 0xc4);
const QColor captionDim(0x7a, 0x80, 0x8a);
const QColor orange(255, 170, 0);    // value displays
const QColor violet(170, 170, 255);  // interface texts
const QColor cyan(41, 223, 255);     // EQ/compressor "on"
const QColor red(0xff, 0x3d, 0x33);
const QColor yellow(0xf4, 0xd0, 0x1c);
const QColor green(0x3c, 0xd2, 0x52);
const QColor wire(0x86, 0x8c, 0x96);
} // namespace pal

// Typefaces installed by install-deps.sh.
QFont uiFont(int pixelSize, bool bold = false, bool narrow = false);

QImage newRGBA(int w, int h);
QImage newRGB(int w, int h, const QColor &fill);

void hline(QPainter &p, int x1, int x2, int y, const QColor &c);
void vline(QPainter &p, int x, int y1, int y2, const QColor &c);
// 1-pixel frame lying on the outermost pixels of r.
void frame(QPainter &p, const QRect &r, const QColor &c);
// Raised (light top/left) or sunken (dark top/left) edge on the outermost pixels of r.
void bevel(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight);
void text(QPainter &p, const QRect &r, int flags, const QFont &f, const QColor &c, const QString &s);
// Letter-spaced caption, for the tab and panel titles.
void spacedText(QPainter &p, const QRect &r, int flags, QFont f, const QColor &c, const QString &s,
                qreal spacing);
// Black field with a 1-pixel border around the inner rectangle inner.
void valueBox(QPainter &p, const QRect &inner);
// Panel with a light top edge and a dark bottom edge.
void panelBox(QPainter &p, const QRect &r);

// Face of a strip button (50x13 and its likes): the unlit look is painted
// on the plates, the lit and disabled looks are the button pictures.
enum class Face { Unlit, Lit, Disabled };
void drawFace(QPainter &p, const QRect &r, const QString &caption, Face kind,
              const QColor &lit = pal::orange, bool narrow = false);

// Layout table access: "a.b.c" walks nested objects.
QJsonObject node(const QJsonObject &root, const QString &path);
QRect rectOf(const QJsonObject &o);
int num(const QJsonObject &o, const char *key);
QList<int> ints(const QJsonObject &o, const char *key);
