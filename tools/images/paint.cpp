/*
 * Sets up fonts and images, draws one-pixel lines, borders, captions and button faces with the
 * caller's QPainter, and reads integers and rectangles out of nested JSON objects. The drawing
 * calls build on each other: frame is a bevel in one colour, bevel is made of hline and vline, and
 * spacedText and drawFace end in text. Nothing is kept between calls, so a picture depends on the
 * arguments and the painter's state. A missing key is not reported: it reads as an empty object, 0
 * or an empty list.
 */
#include "paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QStringList>

QFont uiFont(int pixelSize, bool bold, bool narrow)
{
    QFont f(narrow ? QStringLiteral("Liberation Sans Narrow") : QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    // Full hinting keeps 8-11 pixel captions on the pixel grid.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QImage newRGBA(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before anything is blended
    // onto it.
    img.fill(Qt::transparent);
    return img;
}

QImage newRGB(int w, int h, const QColor &fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

void hline(QPainter &p, int x1, int x2, int y, const QColor &c)
{
    // A QRect made from two points includes both of them, so x1 = 3 and x2 = 5 paint three pixels.
    p.fillRect(QRect(QPoint(x1, y), QPoint(x2, y)), c);
}

void vline(QPainter &p, int x, int y1, int y2, const QColor &c)
{
    p.fillRect(QRect(QPoint(x, y1), QPoint(x, y2)), c);
}

void frame(QPainter &p, const QRect &r, const QColor &c)
{
    bevel(p, r, c, c);
}

void bevel(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    hline(p, r.left(), r.right(), r.top(), topLeft);
    vline(p, r.left(), r.top(), r.bottom(), topLeft);
    // Drawn after the left column, the bottom row gives the bottom-left corner the bottomRight
    // colour. The right column starts one row down, so the top-right corner keeps topLeft.
    hline(p, r.left(), r.right(), r.bottom(), bottomRight);
    vline(p, r.right(), r.top() + 1, r.bottom(), bottomRight);
}

void text(QPainter &p, const QRect &r, int flags, const QFont &f, const QColor &c, const QString &s)
{
    p.save();
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

void spacedText(QPainter &p, const QRect &r, int flags, QFont f, const QColor &c, const QString &s,
                qreal spacing)
{
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // The spacing also follows the last letter; shift it back so centring holds.
    QRect rr = r;
    // Qt::AlignCenter contains AlignHCenter and lands here too. Half of 1.2 rounds to a shift of 1
    // pixel, half of 0.8 to none.
    if (flags & Qt::AlignHCenter)
        rr.translate(qRound(spacing / 2), 0);
    else if (flags & Qt::AlignRight)
        rr.translate(qRound(spacing), 0);
    text(p, rr, flags, f, c, s);
}

void valueBox(QPainter &p, const QRect &inner)
{
    QRect outer = inner.adjusted(-1, -1, 1, 1);
    p.fillRect(inner, pal::field);
    bevel(p, outer, pal::panelLo, pal::fieldBorder);
}

void panelBox(QPainter &p, const QRect &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pal::panel.lighter(108));
    g.setColorAt(1, pal::panel);
    p.fillRect(r, g);
    frame(p, r, pal::line);
    hline(p, r.left() + 1, r.right() - 1, r.top() + 1, pal::panelHi);
}

void drawFace(QPainter &p, const QRect &r, const QString &caption, Face kind, const QColor &lit,
              bool narrow)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in from each side, the 1-pixel pen runs along pixel centres, so the border
    // stays sharp and inside r.
    QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(rf, 2.0, 2.0);
    QColor fill, border, ink;
    switch (kind) {
    case Face::Unlit:
        fill = QColor(0x15, 0x17, 0x1a);
        border = QColor(0x45, 0x4a, 0x52);
        ink = QColor(0x8e, 0x95, 0x9f);
        break;
    case Face::Lit:
        fill = lit;
        border = lit.lighter(135);
        ink = QColor(0x12, 0x13, 0x15);
        break;
    case Face::Disabled:
        fill = QColor(0x1e, 0x20, 0x24);
        border = QColor(0x2e, 0x31, 0x36);
        ink = QColor(0x4a, 0x4e, 0x55);
        break;
    }
    if (kind == Face::Lit) {
        QLinearGradient g(rf.topLeft(), rf.bottomLeft());
        g.setColorAt(0, fill.lighter(118));
        g.setColorAt(1, fill.darker(112));
        p.fillPath(path, g);
    } else {
        p.fillPath(path, fill);
    }
    p.setPen(QPen(border, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
    QFont f = uiFont(9, true, narrow);
    if (!narrow)
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // Both edges move by one, which shifts the caption right without narrowing its box.
    text(p, r.adjusted(1, 0, 1, 0), Qt::AlignCenter, f, ink, caption);
}

QJsonObject node(const QJsonObject &root, const QString &path)
{
    QJsonObject o = root;
    for (const QString &k : path.split('.'))
        o = o.value(k).toObject();
    return o;
}

QRect rectOf(const QJsonObject &o)
{
    return QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("w").toInt(), o.value("h").toInt());
}

int num(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toInt();
}

QList<int> ints(const QJsonObject &o, const char *key)
{
    QList<int> out;
    // An entry that is not a whole number becomes 0 and keeps its place in the list.
    for (const QJsonValue &v : o.value(QLatin1String(key)).toArray())
        out << v.toInt();
    return out;
}
