// Page backgrounds, the rear panel and the update windows' backgrounds.
#include "paint.h"
#include "pictures.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

// Draws the strip across the top that the three pages share. active is the index into the layout's
// tabs: 0 mixer, 1 interface, 2 output. With modeText false the mode field stays black and empty.
void drawHead(QPainter &p, const QJsonObject &L, int active, bool modeText)
{
    const QJsonObject head = L.value("head").toObject();
    const int w = num(L.value("page").toObject(), "w");
    const int h = num(head, "height");
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, pal::headTop);
    g.setColorAt(1, pal::headBottom);
    p.fillRect(0, 0, w, h, g);
    // The closing line goes in before the tabs, so that the active tab can paint over its part of
    // it.
    hline(p, 0, w - 1, h - 1, pal::line);

    const QJsonArray tabs = head.value("tabs").toArray();
    for (int i = 0; i < tabs.size(); ++i) {
        const QJsonObject t = tabs[i].toObject();
        // Tabs start at row 3 and reach the last row of the head: for a height of 40 they cover
        // rows 3 to 39.
        const QRect r(num(t, "x"), 3, num(t, "w"), h - 3);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel outline on pixel centres. The shape runs 3
        // pixels past the tab's bottom, so its lower round corners are nearly all cut off by the
        // clip and the sides look straight.
        QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, 3);
        path.addRoundedRect(rf, 4, 4);
        // An inactive tab is clipped one row short, which leaves the head's closing line visible
        // beneath it. The active one may use that row.
        p.setClipRect(QRect(r.left(), r.top(), r.width(), r.height() - (i == active ? 0 : 1)));
        if (i == active) {
            QLinearGradient tg(r.topLeft(), r.bottomLeft());
            tg.setColorAt(0, QColor(0x3b, 0x40, 0x48));
            tg.setColorAt(1, pal::body);
            p.fillPath(path, tg);
            p.setPen(QPen(QColor(0x55, 0x5b, 0x65), 1.0));
        } else {
            p.fillPath(path, QColor(0x1a, 0x1c, 0x20));
            p.setPen(QPen(pal::line, 1.0));
        }
        p.drawPath(path);
        p.restore();
        if (i == active) {
            // Drawn after restore(), hence without smoothing or clip: an accent on the top edge,
            // and the page colour over the bottom row so that the active tab opens onto the page
            // below.
            hline(p, r.left() + 3, r.right() - 3, r.top(), pal::orange);
            hline(p, r.left() + 1, r.right() - 1, r.bottom(), pal::body);
        }
        spacedText(p, r.adjusted(0, 1, 0, 0), Qt::AlignCenter, uiFont(11, true),
                   i == active ? QColor(0xf0, 0xf2, 0xf5) : QColor(0x8c, 0x92, 0x9c),
                   t.value("caption").toString(), 1.0);
    }

    const QRect mode = rectOf(head.value("modeBox").toObject());
    text(p, QRect(mode.left() - 70, mode.top(), 64, mode.height()), Qt::AlignRight | Qt::AlignVCenter,
         uiFont(11, true), pal::captionDim, head.value("modeCaption").toString() + " :");
    // The bevel lies one pixel outside the field, leaving the rectangle from the layout free for
    // its contents. The same pattern is used for the graphs and selector fields below.
    bevel(p, mode.adjusted(-1, -1, 1, 1), pal::panelLo, pal::fieldBorder);
    p.fillRect(mode, QColor(0x04, 0x05, 0x06));
    if (modeText)
        drawModeText(p, mode);

    // Maker's mark: an orange bar and the letter-spaced name.
    const QJsonObject logo = head.value("logo").toObject();
    const QRect lr = rectOf(logo);
    p.fillRect(QRect(lr.left() + 6, lr.top() + 7, 4, 12), pal::orange);
    spacedText(p, lr.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, uiFont(18, true),
               QColor(0xe8, 0xea, 0xee), logo.value("text").toString(), 3.0);
}

namespace {

// Makes an opaque picture of the layout's page size, filled with the body colour.
QImage pageCanvas(const QJsonObject &L)
{
    const QJsonObject pg = L.value("page").toObject();
    return newRGB(num(pg, "w"), num(pg, "h"), pal::body);
}

void panelTitle(QPainter &p, const QRect &panel, const QString &caption)
{
    spacedText(p, QRect(panel.left() + 10, panel.top() + 4, 200, 13), Qt::AlignLeft | Qt::AlignVCenter,
               uiFont(10, true), pal::caption, caption, 1.2);
}

// Scale dots around a knob: ends, centre and quarters of the 300-degree travel.
void knobRing(QPainter &p, int x, int y)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // x and y are the top-left corner of the knob, whose centre lies 9 pixels in from both sides.
    const QPointF c(x + 9, y + 9);
    // Faint travel arc from seven to five o'clock, marks at ends and centre.
    p.setPen(QPen(QColor(0x3a, 0x3e, 0x46), 1.0));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -60 degrees is five o'clock, and 300 degrees onward ends at seven.
    p.drawArc(QRectF(c.x() - 11, c.y() - 11, 22, 22), -60 * 16, 300 * 16);
    p.setPen(Qt::NoPen);
    for (int k = 0; k <= 4; ++k) {
        // Here the angle runs clockwise from twelve o'clock: k = 0 gives -150 degrees, k = 2 the
        // top and k = 4 150 degrees. Sine for x and negative cosine for y fit a y axis that points
        // down.
        const qreal a = qDegreesToRadians(-150.0 + 75.0 * k);
        const QPointF d(qSin(a), -qCos(a));
        p.setBrush(k == 2 || k == 0 || k == 4 ? pal::caption : pal::captionDim);
        p.drawEllipse(c + d * 11.0, 1.1, 1.1);
    }
    p.restore();
}

// Column of a frequency inside the graph, on a logarithmic scale: 1 kHz at 76 and 45 pixels per
// decade, so 100 Hz falls on 31, 10 kHz on 121 and 50 Hz on 17. The caller adds the graph's left
// edge, and hz must be above zero.
int eqColumn(double hz)
{
    return qRound(76 + 45 * std::log10(hz / 1000.0));
}

// Paints the fixed parts of the equaliser: graph with scales, knob rings, captions and empty value
// boxes. Positions come from the layout, but several caption offsets and the row rules are fixed
// pixel values that must be checked when the layout moves.
void eqSection(QPainter &p, const QJsonObject &L)
{
    const QJsonObject eq = node(L, "mixer.eq");
    const QRect panel = rectOf(eq.value("panel").toObject());
    panelBox(p, panel);
    panelTitle(p, panel, eq.value("caption").toString());

    const QJsonObject gj = eq.value("graph").toObject();
    const QRect g = rectOf(gj);
    // Row of 0 dB on the page. Gains are placed from here with perDb; with 30 pixels per 15 dB, +6
    // dB would lie 12 rows above it and -6 dB 12 below.
    const int zero = g.top() + num(gj, "zeroRow");
    const double perDb = num(gj, "pixelsPer15dB") / 15.0;
    p.fillRect(g, QColor(0x07, 0x08, 0x0a));
    bevel(p, g.adjusted(-1, -1, 1, 1), pal::panelLo, pal::fieldBorder);
    const QColor grid(0x1d, 0x20, 0x25), gridMajor(0x2c, 0x30, 0x37);
    for (double hz : {50.0, 200.0, 500.0, 2000.0, 5000.0})
        vline(p, g.left() + eqColumn(hz), g.top(), g.bottom(), grid);
    for (double hz : {100.0, 1000.0, 10000.0})
        vline(p, g.left() + eqColumn(hz), g.top(), g.bottom(), gridMajor);
    // Subtracting puts boosts above the zero line, since y grows downwards. The lines at 6 dB get
    // the brighter grid colour, those at 12 dB the fainter one.
    for (int db : {-12, -6, 6, 12})
        hline(p, g.left(), g.right(), zero - qRound(db * perDb), std::abs(db) == 12 ? grid : gridMajor);
    hline(p, g.left(), g.right(), zero, QColor(0x44, 0x49, 0x52));

    QFont sf = uiFont(8, false, true);
    for (int db : {12, 6, 0, -6, -12}) {
        // Uses the same rounding as the grid lines, so each number stays level with its line. The
        // text box is 10 high and centred on that row.
        const int y = zero - qRound(db * perDb);
        text(p, QRect(g.left() - 20, y - 5, 17, 10), Qt::AlignRight | Qt::AlignVCenter, sf,
             db == 0 ? pal::caption : pal::captionDim, db > 0 ? QString("+%1").arg(db) : QString::number(db));
    }
    const QPair<double, QString> ticks[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}};
    for (const auto &t : ticks) {
        const int x = g.left() + eqColumn(t.first);
        text(p, QRect(x - 12, g.bottom() + 2, 24, 9), Qt::AlignCenter, sf, pal::captionDim, t.second);
    }
    text(p, QRect(g.left(), g.top() - 12, g.width(), 10), Qt::AlignRight | Qt::AlignVCenter, sf,
         pal::captionDim, "dB / Hz");

    // Knob grid: row captions left, column captions on top, a value box per display.
    const QJsonArray rows = eq.value("rows").toArray();
    const QJsonArray cols = eq.value("columns").toArray();
    QFont cf = uiFont(9, true);
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        // The middle of the row's knobs, the same 9 pixels down that knobRing() uses.
        const int cy = num(r, "y") + 9;
        spacedText(p, QRect(170, cy - 6, 57, 12), Qt::AlignRight | Qt::AlignVCenter, cf, pal::caption,
                   r.value("caption").toString(), 0.4);
    }
    const int firstRow = num(rows[0].toObject(), "y");
    for (const QJsonValue &v : cols) {
        const QJsonObject c = v.toObject();
        // The caption is centred over knob and display together, from 2 pixels left of the knob to
        // the display's right end.
        const int left = num(c, "knobX") - 2;
        const int right = num(c, "dispX") + num(c, "dispW");
        spacedText(p, QRect(left, firstRow - 14, right - left, 11), Qt::AlignCenter, cf, pal::caption,
                   c.value("caption").toString(), 1.0);
    }
    // Thin rules between the rows, under the displays.
    for (int i = 0; i + 1 < rows.size(); ++i) {
        const int y = num(rows[i].toObject(), "y") + 22;
        hline(p, 176, 448, y, QColor(0x29, 0x2c, 0x32));
    }
    for (const QJsonValue &v : eq.value("knobs").toArray()) {
        const QJsonObject k = v.toObject();
        // disp holds x, y and width; the height is the one mixer.dispH shared by the displays of
        // both sections.
        const QJsonArray d = k.value("disp").toArray();
        knobRing(p, num(k, "x"), num(k, "y"));
        valueBox(p, QRect(d[0].toInt(), d[1].toInt(), d[2].toInt(), num(node(L, "mixer"), "dispH")));
    }
    const QJsonObject lc = eq.value("lowCut").toObject();
    const QRect lr = rectOf(lc);
    text(p, QRect(lr.left() - 26, lr.top(), 23, lr.height()), Qt::AlignRight | Qt::AlignVCenter, cf, pal::caption,
         lc.value("caption").toString());
    // Just the surround is drawn here; the inside keeps the panel colour. The switch itself exists
    // as separate pictures, track/LCF_off.png and LCF_on.png.
    bevel(p, lr.adjusted(-1, -1, 1, 1), pal::panelLo, pal::fieldBorder);
}

// Paints the fixed parts of the compressor: transfer graph, gain-reduction slot and knob
// surrounds. Graph lines and labels use fixed offsets from the graph's corner, so a graph of
// another size needs new numbers here.
void compSection(QPainter &p, const QJsonObject &L)
{
    const QJsonObject comp = node(L, "mixer.comp");
    const QRect panel = rectOf(comp.value("panel").toObject());
    panelBox(p, panel);
    panelTitle(p, panel, comp.value("caption").toString());

    // Transfer graph: 0 dB at column 65 and row 2, -32 dB at column 20 and row 46.
    const QRect g = rectOf(comp.value("graph").toObject());
    p.fillRect(g, QColor(0x07, 0x08, 0x0a));
    bevel(p, g.adjusted(-1, -1, 1, 1), pal::panelLo, pal::fieldBorder);
    const QColor grid(0x1d, 0x20, 0x25);
    // The -32 and -16 dB input levels. With 45 columns for 32 dB, -16 dB lies halfway between 20
    // and 65, at 42.5, taken as 42.
    for (int c : {20, 42})
        vline(p, g.left() + c, g.top(), g.bottom(), grid);
    // The same levels on the output axis: 44 rows for 32 dB, so -16 dB is 22 rows below the 0 dB
    // row, at 24.
    for (int r : {24, 46})
        hline(p, g.left(), g.right(), g.top() + r, grid);
    p.save();
    p.setClipRect(g);
    p.setPen(QPen(QColor(0x3a, 0x3f, 0x47), 1.0, Qt::DotLine));
    // The line of unchanged level, at 45 degrees through the 0 dB corner. It passes about one
    // pixel from the grid crossings at -16 and -32 dB. The clip keeps its lower end inside the
    // graph.
    p.drawLine(QPointF(g.left() + 0.5, g.top() + 67.5), QPointF(g.left() + 65.5, g.top() + 2.5));
    p.restore();
    QFont sf = uiFont(8, false, true);
    const QPair<int, QString> levels[] = {{2, "0"}, {24, "-16"}, {46, "-32"}};
    for (const auto &t : levels)
        text(p, QRect(g.left() - 20, g.top() + t.first - 5, 17, 10), Qt::AlignRight | Qt::AlignVCenter, sf,
             pal::captionDim, t.second);
    const QPair<int, QString> ins[] = {{20, "-32"}, {42, "-16"}};
    for (const auto &t : ins)
        text(p, QRect(g.left() + t.first - 10, g.bottom() + 2, 20, 9), Qt::AlignCenter, sf, pal::captionDim, t.second);
    // Kept apart from the loop above because centring it on column 65 would place it differently:
    // this one is right-aligned with the graph's edge.
    text(p, QRect(g.right() - 12, g.bottom() + 2, 14, 9), Qt::AlignRight | Qt::AlignVCenter, sf, pal::captionDim, "0");

    // Gain-reduction slot with its dB scale (2.6 pixels per dB, hanging from the top).
    const QJsonObject gr = comp.value("gr").toObject();
    const QRect grr = rectOf(gr);
    p.fillRect(grr, QColor(0x06, 0x07, 0x08));
    bevel(p, grr.adjusted(-1, -1, 1, 1), pal::panelLo, pal::fieldBorder);
    QFont cf = uiFont(9, true);
    text(p, QRect(grr.left() - 8, g.top() - 13, grr.width() + 16, 11), Qt::AlignCenter, cf, pal::caption,
         gr.value("caption").toString());
    // Offsets from the slot's top at 2.6 pixels per dB, in whole pixels: 12 dB is 31.2, so 31, and
    // 24 dB is 62.4, so 62. They have to change together with the scale of the bar.
    const QPair<int, QString> grTicks[] = {{0, "0"}, {15, "6"}, {31, "12"}, {47, "18"}, {62, "24"}};
    for (const auto &t : grTicks) {
        const int y = grr.top() + t.first;
        text(p, QRect(grr.right() + 4, y - 5, 14, 10), Qt::AlignLeft | Qt::AlignVCenter, sf, pal::captionDim, t.second);
    }

    for (const QJsonValue &v : comp.value("knobs").toArray()) {
        const QJsonObject k = v.toObject();
        const QJsonArray d = k.value("disp").toArray();
        const int kx = num(k, "x"), ky = num(k, "y");
        const QRect box(d[0].toInt(), d[1].toInt(), d[2].toInt(), num(node(L, "mixer"), "dispH"));
        knobRing(p, kx, ky);
        valueBox(p, box);
        // Spans knob and value box with 4 pixels to spare on either side, so the caption is
        // centred over both.
        spacedText(p, QRect(kx - 4, ky - 15, box.right() - kx + 8, 11), Qt::AlignCenter, cf, pal::caption,
                   k.value("caption").toString(), 0.6);
        const QString unit = k.value("unit").toString();
        // Knobs without a unit in the layout get no text under their box.
        if (!unit.isEmpty())
            text(p, QRect(box.left(), box.bottom() + 3, box.width(), 9), Qt::AlignCenter, sf, pal::captionDim, unit);
    }
}

// Paints the background behind the channel strips and the master: the shared area, a frame around
// each pair of plates, and the light fields for the names. The strips' own faces come from
// stripPlate() as separate pictures.
void stripFrames(QPainter &p, const QJsonObject &L)
{
    const QJsonObject st = node(L, "mixer.pairStacks");
    const int y = num(st, "y"), h = num(st, "h");
    const QJsonObject plate = node(L, "mixer.plate");
    // The row directly above the visible plate; bottom is the first row below the stack. The frame
    // therefore lies outside the plates and is not covered by them.
    const int top = y + num(plate, "y") - 1;
    const int bottom = y + h;
    // Channel area behind all strips and the master.
    QRect area(4, top - 3, 1036, bottom - top + 24);
    p.fillRect(area, QColor(0x13, 0x14, 0x17));
    frame(p, area, QColor(0x26, 0x29, 0x2e));
    for (int x : ints(st, "x")) {
        // Frames around the visible part of each plate; the column between the
        // two plates of a pair is shared.
        const QColor c(0x3a, 0x3e, 0x46);
        // x is the left edge of a pair. For x = 10 the outer lines stand at columns 9 and 125 and
        // the divider at 66. The divider is drawn after the top and bottom lines and so cuts
        // through them in its darker colour.
        hline(p, x - 1, x + 115, top, c);
        hline(p, x - 1, x + 115, bottom, c);
        vline(p, x - 1, top, bottom, c);
        vline(p, x + 56, top, bottom, QColor(0x0c, 0x0d, 0x0f));
        vline(p, x + 115, top, bottom, c);
    }
    const QRect ms = rectOf(node(L, "mixer.masterStack"));
    const QJsonObject mp = node(L, "mixer.masterPlate");
    const int mTop = ms.top() + num(mp, "y") - 1;
    // A QRect made from two points includes both, so the corners name the frame's own pixels: one
    // left of the stack, one right of the plate, one above it and one below the stack.
    frame(p, QRect(QPoint(ms.left() - 1, mTop), QPoint(ms.left() + num(mp, "x") + num(mp, "w"), ms.bottom() + 1)),
          QColor(0x3a, 0x3e, 0x46));

    // Scribble strips for the channel names: light, since the name fields
    // draw their text in the default (dark) text colour.
    const QJsonObject nf = node(L, "mixer.nameFields");
    for (int x : ints(nf, "x")) {
        QRect r(x, num(nf, "y"), num(nf, "w"), num(nf, "h"));
        QLinearGradient sg(r.topLeft(), r.bottomLeft());
        sg.setColorAt(0, QColor(0xe4, 0xe6, 0xe9));
        sg.setColorAt(1, QColor(0xc9, 0xcd, 0xd3));
        p.fillRect(r, sg);
        bevel(p, r.adjusted(-1, -1, 1, 1), QColor(0x08, 0x09, 0x0a), QColor(0x4a, 0x4f, 0x57));
    }
    // The master has no name field of its own; this caption takes its place, level with the
    // channels' fields.
    text(p, QRect(ms.left(), num(nf, "y"), ms.width(), num(nf, "h")), Qt::AlignCenter, uiFont(9, true),
         pal::captionDim, "NAME");
}

// Fills the space to the right of the compressor panel. Its place is derived from that panel and
// the page width, so it follows when either changes.
void brandPanel(QPainter &p, const QJsonObject &L)
{
    const QRect comp = rectOf(node(L, "mixer.comp.panel"));
    const int pageW = num(L.value("page").toObject(), "w");
    // Leaves six free columns after the compressor and eight at the page's right edge. On a page
    // 1000 wide the panel would end at column 991.
    QRect r(comp.right() + 7, comp.top(), pageW - 8 - (comp.right() + 7), comp.height());
    panelBox(p, r);
    // The text bands are set off from top and bottom by fixed amounts. In a panel 120 high the
    // name gets rows 36 to 59 and the line below it rows 62 to 81, just above the orange rule at
    // 84.
    spacedText(p, r.adjusted(0, 36, 0, -60), Qt::AlignCenter, uiFont(17, true), QColor(0xe8, 0xea, 0xee),
               "Mox-Tessor", 1.0);
    spacedText(p, r.adjusted(0, 62, 0, -38), Qt::AlignCenter, uiFont(9, true), pal::captionDim,
               "16 x 8 DIGITAL MIXER", 1.2);
    hline(p, r.left() + 30, r.right() - 30, r.top() + 84, pal::orange);
}

} // namespace

// The mixer page without its moving parts. The order matters where things overlap: the canvas is
// filled first, then the head and the sections are painted on it.
QImage mixerPage(const QJsonObject &L)
{
    QImage img = pageCanvas(L);
    QPainter p(&img);
    drawHead(p, L, 0, false);
    eqSection(p, L);
    compSection(p, L);
    brandPanel(p, L);
    stripFrames(p, L);
    return img;
}

// The interface page: a textured background with the head on top, two framed panels and a caption
// for the rear view.
QImage interfacePage(const QJsonObject &L)
{
    QImage img = pageCanvas(L);
    QPainter p(&img);
    const int headH = num(L.value("head").toObject(), "height");
    // Fine diagonal weave, darker towards the bottom.
    QLinearGradient g(0, headH, 0, img.height());
    g.setColorAt(0, QColor(0x1a, 0x1c, 0x20));
    g.setColorAt(1, QColor(0x11, 0x12, 0x15));
    p.fillRect(QRect(0, headH, img.width(), img.height() - headH), g);
    // Lightens one pixel in six and shifts the start by one column per row, which makes stripes
    // that run down to the right. The pixel is read back first, so the gradient shows through.
    for (int y = headH; y < img.height(); ++y)
        for (int x = (y % 6); x < img.width(); x += 6)
            img.setPixel(x, y, QColor(img.pixel(x, y)).lighter(118).rgb());
    // The crossing threads: counted from the right edge, on alternate rows, and darkened on top of
    // what the first pass left. Where both meet, the two changes add up.
    for (int y = headH; y < img.height(); y += 2)
        for (int x = img.width() - 1 - (y % 6); x >= 0; x -= 6)
            img.setPixel(x, y, QColor(img.pixel(x, y)).darker(112).rgb());
    drawHead(p, L, 1, false);

    const QJsonObject in = L.value("interface").toObject();
    for (const char *key : {"infoPanel", "bypassPanel"}) {
        const QJsonObject o = in.value(key).toObject();
        const QRect r = rectOf(o);
        // With an alpha of 235 the panel is about 92 percent opaque, so the weave remains faintly
        // visible through it.
        QColor fill(0x1c, 0x1e, 0x23, 235);
        p.fillRect(r, fill);
        frame(p, r, pal::line);
        hline(p, r.left() + 1, r.right() - 1, r.top() + 1, pal::panelHi);
        spacedText(p, QRect(r.left() + 8, r.top() - 14, 200, 12), Qt::AlignLeft | Qt::AlignVCenter, uiFont(9, true),
                   pal::captionDim, o.value("caption").toString(), 1.2);
    }
    // The rear view itself is not painted here. rearPanel() draws it as a separate transparent
    // picture, sized from this same layout rectangle.
    const QRect rear = rectOf(in.value("rear").toObject());
    spacedText(p, QRect(rear.left() + 8, rear.top() - 14, 200, 12), Qt::AlignLeft | Qt::AlignVCenter,
               uiFont(9, true), pal::captionDim, "REAR PANEL", 1.2);
    return img;
}

namespace {

// A box of the signal flow picture, with the title held to the top edge and the smaller line to
// the bottom, so the height may vary.
void flowBox(QPainter &p, const QRect &r, const QString &title, const QString &sub)
{
    p.fillRect(r, QColor(0x22, 0x25, 0x2b));
    frame(p, r, QColor(0x5a, 0x60, 0x6a));
    hline(p, r.left() + 1, r.right() - 1, r.top() + 1, QColor(0x33, 0x37, 0x3e));
    spacedText(p, QRect(r.left(), r.top() + 6, r.width(), 16), Qt::AlignCenter, uiFont(12, true),
               QColor(0xe6, 0xe8, 0xec), title, 1.2);
    text(p, QRect(r.left(), r.bottom() - 20, r.width(), 14), Qt::AlignCenter, uiFont(10, false), pal::captionDim, sub);
}

// A small label centred on a line: column cx has 7 pixels on either side. It is 13 rows high,
// which the playback lines rely on when they start at tagY + 13.
void tag(QPainter &p, int cx, int y, const QString &s)
{
    QRect r(cx - 7, y, 15, 13);
    p.fillRect(r, QColor(0x2a, 0x2e, 0x35));
    frame(p, r, pal::wire);
    text(p, r.adjusted(0, 0, 1, 0), Qt::AlignCenter, uiFont(9, true), QColor(0xe6, 0xe8, 0xec), s);
}

void arrowHead(QPainter &p, QPointF tip, bool right, const QColor &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The base lies 6 pixels behind the tip, to the left for an arrow pointing right.
    const qreal d = right ? -6 : 6;
    QPolygonF t;
    t << QPointF(tip.x() + d, tip.y() - 3.5) << tip << QPointF(tip.x() + d, tip.y() + 3.5);
    p.drawPolygon(t);
    p.restore();
}

void dot(QPainter &p, int x, int y, const QColor &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The circle runs from x - 2.5 to x + 3.5, so its middle is x + 0.5, the centre of the
    // one-pixel line it marks.
    p.drawEllipse(QRectF(x - 2.5, y - 2.5, 6, 6));
    p.restore();
}

} // namespace

// Draws the routing page. junctions decides whether the two orange dots appear; all else is the
// same either way, which lets the manifest cut a matching patch from the version without them.
QImage outputPage(const QJsonObject &L, bool junctions)
{
    QImage img = pageCanvas(L);
    QPainter p(&img);
    drawHead(p, L, 2, true);
    const QJsonObject o = L.value("output").toObject();

    const QRect analog = rectOf(o.value("analogBox").toObject());
    const QRect mixer = rectOf(o.value("mixerBox").toObject());
    const QRect computer = rectOf(o.value("computerBox").toObject());
    flowBox(p, analog, "ANALOG IN", "inputs 1 - 16");
    flowBox(p, mixer, "MIXER", "16 x 2");
    flowBox(p, computer, "COMPUTER", "playback 1 - 8");
    // The arrow runs at the middle of the analog box and is not fitted to the mixer box, so the
    // layout has to keep the two level. The line stops short so that the head's point closes the
    // gap.
    const int midY = analog.center().y();
    hline(p, analog.right() + 1, mixer.left() - 2, midY, pal::wire);
    arrowHead(p, QPointF(mixer.left() - 0.5, midY + 0.5), true, pal::wire);

    // The code below reads the first two bus columns and the first and last computer column
    // without a test, so the layout must supply them. Captions are matched to the bus lines by
    // position.
    const QList<int> bus = ints(node(L, "output.stereoBus"), "x");
    const QJsonArray busCaps = node(L, "output.stereoBus").value("captions").toArray();
    const QList<int> cpx = ints(node(L, "output.computerBus"), "x");
    const int tagY = num(o, "tagY");
    const int busBottom = num(o, "busBottom");
    const QJsonObject pr = o.value("playbackRows").toObject();
    const int pbY = num(pr, "y"), pbPitch = num(pr, "pitch");

    // Group captions above the line tags.
    QFont gf = uiFont(9, true);
    spacedText(p, QRect(bus[0] - 110, tagY + 1, 100, 11), Qt::AlignRight | Qt::AlignVCenter, gf, pal::captionDim,
               "STEREO BUS", 0.8);
    spacedText(p, QRect(cpx.first() - 8, tagY - 14, cpx.last() - cpx.first() + 16, 11), Qt::AlignCenter, gf,
               pal::captionDim, "COMPUTER", 1.2);

    // Stereo bus: from the mixer down past the playback lines.
    for (int i = 0; i < bus.size(); ++i) {
        // The line is drawn before its tag, which then covers the part running behind it.
        vline(p, bus[i], mixer.bottom() + 1, busBottom, pal::wire);
        tag(p, bus[i], tagY, busCaps[i].toString());
    }
    // Playback lines: out of the computer box, right, then up to their tag.
    for (int k = 0; k < cpx.size(); ++k) {
        // Each playback line leaves the box one pitch lower than the one before: with y = 200 and
        // a pitch of 10 the fourth is at 230. As long as the columns increase to the right, the
        // later lines pass outside the earlier ones and do not cross them.
        const int y = pbY + k * pbPitch;
        hline(p, computer.right() + 1, cpx[k], y, pal::wire);
        vline(p, cpx[k], tagY + 13, y, pal::wire);
        tag(p, cpx[k], tagY, QString::number(k + 1));
    }
    // Playback 1 and 2 join the stereo bus L and R while the send is on.
    if (junctions) {
        dot(p, bus[0], pbY, pal::orange);
        dot(p, bus[1], pbY + pbPitch, pal::orange);
    }

    // LINE OUT boxes, each with the black field its selector fills.
    const QJsonObject sel = o.value("selectors").toObject();
    const QJsonObject box = o.value("lineOutBox").toObject();
    for (int n = 0; n < num(sel, "count"); ++n) {
        // Box and selector field are moved by the same step, so the field keeps its place inside
        // the box.
        const int dy = n * num(sel, "pitch");
        QRect b(num(box, "x"), num(box, "top") + dy, num(box, "w"), num(box, "h"));
        p.fillRect(b, QColor(0x22, 0x25, 0x2b));
        frame(p, b, QColor(0x5a, 0x60, 0x6a));
        text(p, QRect(b.left() + 6, b.top(), 66, b.height()), Qt::AlignLeft | Qt::AlignVCenter, uiFont(10, true),
             QColor(0xe6, 0xe8, 0xec), QString("LINE OUT %1").arg(n + 1));
        QRect f(num(sel, "x"), num(sel, "y") + dy, num(sel, "w"), num(sel, "h"));
        p.fillRect(f, Qt::black);
        bevel(p, f.adjusted(-1, -1, 1, 1), pal::panelLo, pal::fieldBorder);
        // Out to the jack.
        const int cy = f.center().y();
        hline(p, b.right() + 1, b.right() + 12, cy, pal::wire);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(pal::wire, 1.2));
        p.setBrush(QColor(0x0c, 0x0d, 0x0f));
        // The wire ends 12 columns past the box and the circle, with its centre at 18.5 and radius
        // 5, begins at 13.5, so the two just meet.
        p.drawEllipse(QPointF(b.right() + 18.5, cy + 0.5), 5, 5);
        p.restore();
    }
    const QRect first(num(box, "x"), num(box, "top"), num(box, "w"), num(box, "h"));
    // 30 pixels wider than the box, so the heading is centred over the boxes together with their
    // jacks.
    spacedText(p, QRect(first.left(), first.top() - 16, first.width() + 30, 12), Qt::AlignCenter, gf, pal::captionDim,
               "LINE OUTPUTS", 1.2);
    return img;
}

// Draws the unit's back on a transparent ground. The picture's size comes from the layout, but the
// sockets sit at fixed coordinates that reach x 980 and y 132. A rectangle smaller than about 985
// by 143 would let them run over the chassis edge.
QImage rearPanel(const QJsonObject &L)
{
    const QRect rr = rectOf(node(L, "interface.rear"));
    QImage img = newRGBA(rr.width(), rr.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF chassis(4.5, 10.5, rr.width() - 9, rr.height() - 21);
    // Drop shadow, then the brushed chassis.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(chassis.translated(0, 3), 7, 7);
    QLinearGradient g(chassis.topLeft(), chassis.bottomLeft());
    g.setColorAt(0, QColor(0x3a, 0x3e, 0x45));
    g.setColorAt(0.5, QColor(0x2b, 0x2e, 0x34));
    g.setColorAt(1, QColor(0x22, 0x24, 0x29));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0e, 0x0f, 0x11), 1.0));
    p.drawRoundedRect(chassis, 7, 7);
    p.setPen(QPen(QColor(0x52, 0x57, 0x60), 1.0));
    p.drawLine(QPointF(chassis.left() + 7, chassis.top() + 1), QPointF(chassis.right() - 7, chassis.top() + 1));

    const QColor ink(0xd6, 0xd9, 0xde);
    QFont lf = uiFont(9, true);
    QFont sf = uiFont(8, false);
    // These helpers change pen and brush and do not put them back, so the drawing code after a
    // call sets its own.
    auto screw = [&](qreal x, qreal y) {
        p.setPen(QPen(QColor(0x12, 0x13, 0x15), 1.0));
        p.setBrush(QColor(0x7a, 0x7f, 0x87));
        p.drawEllipse(QPointF(x, y), 4, 4);
        p.setPen(QPen(QColor(0x30, 0x33, 0x38), 1.2));
        p.drawLine(QPointF(x - 2.5, y - 2.5), QPointF(x + 2.5, y + 2.5));
    };
    screw(chassis.left() + 12, chassis.top() + 12);
    screw(chassis.left() + 12, chassis.bottom() - 12);
    screw(chassis.right() - 12, chassis.top() + 12);
    screw(chassis.right() - 12, chassis.bottom() - 12);

    // A bracket over a group of sockets with its title set into the line. A title 40 wide over 320
    // to 400 leaves lines from 320 to 334 and from 386 to 400. If the title fills the span, the
    // horizontal parts are left out and the two end ticks remain.
    auto section = [&](qreal x1, qreal x2, const QString &title) {
        p.setFont(lf);
        const qreal tw = QFontMetricsF(lf).horizontalAdvance(title);
        const qreal mid = (x1 + x2) / 2;
        p.setPen(QPen(QColor(0x8a, 0x90, 0x9a), 1.0));
        if (mid - tw / 2 - 6 > x1) {
            p.drawLine(QPointF(x1, 22.5), QPointF(mid - tw / 2 - 6, 22.5));
            p.drawLine(QPointF(mid + tw / 2 + 6, 22.5), QPointF(x2, 22.5));
        }
        p.drawLine(QPointF(x1, 22.5), QPointF(x1, 27.5));
        p.drawLine(QPointF(x2, 22.5), QPointF(x2, 27.5));
        p.setPen(ink);
        p.drawText(QRectF(x1, 16, x2 - x1, 13), Qt::AlignCenter, title);
        // Leaves the small font set. The labels under USB and OPTICAL depend on that, as they set
        // no font themselves.
        p.setFont(sf);
    };
    // Circles painted from the largest to the smallest, each covering the middle of the one
    // before, with the label under them.
    auto jack = [&](qreal cx, qreal cy, const QString &label) {
        p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1.0));
        p.setBrush(QColor(0x9a, 0x9f, 0xa8));
        p.drawEllipse(QPointF(cx, cy), 11, 11);
        p.setBrush(QColor(0x55, 0x5a, 0x62));
        p.drawEllipse(QPointF(cx, cy), 8, 8);
        p.setBrush(QColor(0x06, 0x06, 0x07));
        p.drawEllipse(QPointF(cx, cy), 4, 4);
        p.setPen(ink);
        p.setFont(sf);
        p.drawText(QRectF(cx - 15, cy + 13, 30, 11), Qt::AlignCenter, label);
    };
    auto combo = [&](qreal cx, qreal cy, const QString &label) {
        p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1.0));
        p.setBrush(QColor(0x4a, 0x4e, 0x56));
        p.drawEllipse(QPointF(cx, cy), 16, 16);
        p.setBrush(QColor(0x10, 0x11, 0x13));
        p.drawEllipse(QPointF(cx, cy), 13, 13);
        p.setBrush(QColor(0x3a, 0x3e, 0x45));
        p.drawEllipse(QPointF(cx, cy), 5, 5);
        p.setBrush(QColor(0x05, 0x05, 0x06));
        p.drawEllipse(QPointF(cx, cy), 3, 3);
        p.setBrush(QColor(0x8a, 0x90, 0x9a));
        p.setPen(Qt::NoPen);
        // Pin positions relative to the centre: two slightly above it at the sides and one below.
        for (const QPointF &pin : {QPointF(-8, -3), QPointF(8, -3), QPointF(0, 8)})
            p.drawEllipse(QPointF(cx, cy) + pin, 1.5, 1.5);
        // Latch tab.
        p.setBrush(QColor(0x8a, 0x90, 0x9a));
        p.drawRect(QRectF(cx - 3, cy - 20, 6, 3));
        p.setPen(ink);
        p.setFont(sf);
        p.drawText(QRectF(cx - 15, cy + 18, 30, 11), Qt::AlignCenter, label);
    };

    // Power and USB at the left (seen from behind), then clock, optical,
    // outputs and the rear inputs.
    const qreal cy = 80;
    section(30, 120, "POWER");
    p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1.0));
    p.setBrush(QColor(0x0a, 0x0a, 0x0b));
    p.drawRoundedRect(QRectF(44, cy - 18, 30, 26), 3, 3);
    p.setBrush(QColor(0x7a, 0x7f, 0x87));
    for (qreal x : {51.0, 59.0, 67.0})
        p.drawRect(QRectF(x - 1, cy - 10, 2, 8));
    p.setBrush(QColor(0x15, 0x16, 0x18));
    p.drawRoundedRect(QRectF(84, cy - 16, 22, 24), 2, 2);
    p.setBrush(QColor(0x3c, 0x40, 0x47));
    p.drawRect(QRectF(88, cy - 12, 14, 8));
    p.setPen(ink);
    p.setFont(sf);
    p.drawText(QRectF(38, cy + 14, 42, 11), Qt::AlignCenter, "AC IN");
    p.drawText(QRectF(78, cy + 14, 34, 11), Qt::AlignCenter, "ON/OFF");

    section(140, 200, "USB");
    p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1.0));
    p.setBrush(QColor(0x9a, 0x9f, 0xa8));
    p.drawRoundedRect(QRectF(159, cy - 12, 22, 18), 2, 2);
    p.setBrush(QColor(0x08, 0x08, 0x09));
    p.drawRoundedRect(QRectF(162, cy - 9, 16, 12), 1, 1);
    p.setBrush(QColor(0x9a, 0x9f, 0xa8));
    p.drawRect(QRectF(165, cy - 6, 10, 4));
    p.setPen(ink);
    p.drawText(QRectF(145, cy + 14, 50, 11), Qt::AlignCenter, "TO HOST");

    section(220, 300, "WORD CLOCK");
    jack(243, cy, "IN");
    jack(277, cy, "OUT");

    section(320, 400, "OPTICAL");
    for (int i = 0; i < 2; ++i) {
        // Centres at 342 and 378, equally far from the middle of the bracket at 360.
        const qreal x = 342 + i * 36;
        p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1.0));
        p.setBrush(QColor(0x10, 0x11, 0x13));
        p.drawRoundedRect(QRectF(x - 10, cy - 10, 20, 18), 2, 2);
        p.setBrush(QColor(0x2a, 0x2d, 0x33));
        p.drawEllipse(QPointF(x, cy - 1), 4, 4);
        p.setPen(ink);
        p.drawText(QRectF(x - 15, cy + 14, 30, 11), Qt::AlignCenter, i == 0 ? "IN" : "OUT");
    }

    section(420, 640, "LINE OUT");
    // Eight jacks from 435 to 627.5 inside the bracket from 420 to 640. They are 22 wide at a
    // spacing of 27.5, which leaves 5.5 between neighbours.
    for (int i = 0; i < 8; ++i)
        jack(435 + i * 27.5, cy, QString::number(i + 1));

    section(660, 980, "ANALOG IN (MIC / LINE)");
    // The rear sockets are numbered 9 to 16, hence i + 9. Their centres run from 680 to 960, and
    // 32-wide sockets every 40 pixels leave gaps of 8.
    for (int i = 0; i < 8; ++i)
        combo(680 + i * 40, cy - 2, QString::number(i + 9));

    // Rating plate and cooling slots along the bottom edge.
    const QRectF plate(30, 114, 300, 18);
    p.setPen(QPen(QColor(0x5a, 0x5f, 0x68), 1.0));
    p.setBrush(QColor(0x1c, 0x1e, 0x22));
    p.drawRoundedRect(plate, 2, 2);
    p.setPen(ink);
    p.setFont(uiFont(9, true));
    p.drawText(plate.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "ORVANE  Mox-Tessor");
    p.setFont(sf);
    p.setPen(QColor(0x9a, 0xa0, 0xaa));
    // Shares the plate with the name on its left; both keep 8 pixels from the ends, so a longer
    // text on either side would run into the other.
    p.drawText(plate.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, "USB AUDIO INTERFACE  16 IN / 8 OUT");
    p.setPen(Qt::NoPen);
    // Slots from 420 to 951.5, each a dark slit with a thin light edge directly beneath it, which
    // makes it look cut into the metal.
    for (int i = 0; i < 24; ++i) {
        const QRectF slot(420 + i * 22.5, 116, 14, 14);
        p.setBrush(QColor(0x0b, 0x0c, 0x0e));
        p.drawRoundedRect(QRectF(slot.x(), slot.y() + 4, slot.width(), 5), 2.5, 2.5);
        p.setBrush(QColor(0x45, 0x49, 0x51));
        p.drawRect(QRectF(slot.x() + 1, slot.y() + 9, slot.width() - 2, 0.8));
    }
    return img;
}

// Background of the download window. The size is fixed here and repeated in the file name in the
// manifest, so both have to change together.
QImage downloadBackground()
{
    QImage img = newRGBA(250, 100);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 100);
    g.setColorAt(0, QColor(0x2b, 0x2f, 0x36));
    g.setColorAt(1, QColor(0x18, 0x1a, 0x1e));
    p.fillRect(img.rect(), g);
    hline(p, 0, 249, 0, pal::orange);
    hline(p, 0, 249, 1, pal::orange.darker(160));
    // Starts at row 2 so that the two orange rows above stay uncovered.
    frame(p, QRect(0, 2, 250, 98), QColor(0x3a, 0x3e, 0x45));
    // Trough behind the progress bar.
    valueBox(p, QRect(10, 40, 230, 20));
    return img;
}

// Background of the information window, 570 by 160 as its file name says. The straight lines are
// drawn first, while smoothing is still off, so they stay sharp; the round mark follows with it
// on.
QImage infoBackground()
{
    QImage img = newRGBA(570, 160);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 160);
    g.setColorAt(0, QColor(0x2a, 0x2e, 0x35));
    g.setColorAt(1, QColor(0x17, 0x19, 0x1d));
    p.fillRect(img.rect(), g);
    hline(p, 0, 569, 0, pal::orange);
    hline(p, 0, 569, 1, pal::orange.darker(160));
    frame(p, QRect(0, 2, 570, 158), QColor(0x3a, 0x3e, 0x45));
    // Button strip.
    p.fillRect(QRect(1, 116, 568, 43), QColor(0x12, 0x13, 0x16, 200));
    hline(p, 1, 568, 116, QColor(0x30, 0x34, 0x3a));
    // Information mark in the left margin.
    p.setRenderHint(QPainter::Antialiasing, true);
    // The light centre is up and to the left of the disc's middle at (45, 52), which makes the
    // disc look raised. Its far edge is about 39 pixels away, beyond the radius of 34, and there
    // the last, dark colour simply continues.
    QRadialGradient rg(QPointF(40, 40), 34);
    rg.setColorAt(0, pal::cyan.lighter(115));
    rg.setColorAt(1, pal::cyan.darker(150));
    p.setBrush(rg);
    p.setPen(QPen(QColor(0x0a, 0x0b, 0x0d), 1.5));
    p.drawEllipse(QPointF(45, 52), 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x12, 0x15));
    // The letter i, centred on column 45: the dot spans rows 34 to 42 and the stem rows 46 to 68,
    // both within the disc's 26 to 78.
    p.drawEllipse(QPointF(45, 38), 4, 4);
    p.drawRoundedRect(QRectF(41.5, 46, 7, 22), 2, 2);
    return img;
}
