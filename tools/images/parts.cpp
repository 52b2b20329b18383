// Strip plates, button faces, knobs, meters and arrows.
#include "paint.h"
#include "pictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {


void plateBody(QPainter &p, int w, int h, bool selected, bool opaqueCorners)
{
    if (opaqueCorners)
        p.fillRect(0, 0, w, h, pal::body);
    QLinearGradient g(0, 0, 0, h);
    QColor top = selected ? QColor(0x33, 0x36, 0x3d) : QColor(0x2b, 0x2e, 0x34);
    QColor bottom = selected ? QColor(0x2a, 0x2d, 0x33) : QColor(0x22, 0x25, 0x2a);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(0, 0, w, h, g);
    bevel(p, QRect(0, 0, w, h), QColor(0x3e, 0x42, 0x4a), QColor(0x15, 0x16, 0x19));
    if (selected) {
        // Drawn two pixels in: odd and linked plates lose their two left
        // columns to the stack's edge, and the bottom rows lie outside it.
        QColor c = pal::orange;
        // The outer frame covers rows 1 to 306 and columns 2 to w - 3, the fainter one rows 2 to
        // 305 and columns 3 to w - 4. Only the widths follow the plate's size; the heights are
        // fixed.
        frame(p, QRect(2, 1, w - 4, 306), c);
        c.setAlpha(90);
        frame(p, QRect(3, 2, w - 6, 304), c);
    }
}

// Fader slot and its scale; cx is the slot's centre column, numbersRight the
// right edge of the figures.
void faderSlot(QPainter &p, const QJsonObject &L, int cx, int numbersRight, int dy, int tickL, int tickR)
{
    const QJsonObject fd = node(L, "mixer.strip.fader");
    // Subtracting dy turns a row of the layout table into a row of the plate. The 15 is also the
    // row of the index line in faderCap, so a cap whose top stands at a scale entry's pos has its
    // index level with that entry's tick. The two must change together.
    const int top = num(fd, "top") + 15 - dy;
    const int bottom = num(fd, "bottom") + 15 - dy;
    const int zero = num(fd, "zero") + 15 - dy;
    for (const QJsonValue &v : L.value("mixer").toObject().value("faderScale").toArray()) {
        const QJsonObject m = v.toObject();
        const int y = num(m, "pos") + 15 - dy;
        // The bright, bold entry is found by its row, not its label: it is the one whose pos
        // equals the fader's zero. If no entry matches exactly, the whole scale stays dim.
        const bool major = (y == zero);
        hline(p, tickL, tickR, y, major ? QColor(0x9a, 0xa0, 0xaa) : QColor(0x4c, 0x51, 0x59));
        QFont f = uiFont(8, major, true);
        // The box ends at column numbersRight - 1 and reaches from y - 5 to y + 4, which centres
        // the figure on its tick.
        text(p, QRect(numbersRight - 14, y - 5, 14, 10), Qt::AlignRight | Qt::AlignVCenter, f,
             major ? pal::caption : pal::captionDim, m.value("label").toString());
    }
    // Sunken slot, 3 pixels wide.
    p.fillRect(QRect(QPoint(cx - 1, top - 3), QPoint(cx + 1, bottom + 3)), QColor(0x05, 0x05, 0x06));
    vline(p, cx - 2, top - 3, bottom + 3, QColor(0x11, 0x12, 0x14));
    vline(p, cx + 2, top - 3, bottom + 3, QColor(0x3a, 0x3e, 0x45));
}

// Unlit meter column: the same 1-on/1-off rows as the lit picture, dimmed.
void meterSlot(QPainter &p, const QJsonObject &L, int x, int dy)
{
    const QJsonObject m = node(L, "mixer.strip.meter");
    const int top = num(m, "top") - dy;
    const int w = num(m, "w");
    // Top and bottom are both inside the bar, hence the + 1. With 107 rows the loop below skips
    // the even rows and stops before the last, which leaves 53 dim segments on rows 1 to 105, the
    // same rows that meterBar lights.
    const int rows = num(m, "bottom") - num(m, "top") + 1;
    p.fillRect(QRect(x - 1, top - 1, w + 2, rows + 2), QColor(0x06, 0x07, 0x08));
    for (int r = 0; r < rows - 1; ++r) {
        if (r % 2 == 0)
            continue;
        // These limits must stay equal to those in meterBar, or the colours would jump when the
        // lit bar covers the slot.
        QColor c = r < 6 ? pal::red : r < 24 ? pal::yellow : pal::green;
        c = c.darker(520);
        hline(p, x, x + w - 1, top + r, c);
    }
    // Peak lamp, unlit, one row above the meter's gap row.
    const int peakY = num(node(L, "mixer.strip.peak"), "y") - dy;
    p.fillRect(QRect(x - 1, peakY - 1, w + 2, 7), QColor(0x06, 0x07, 0x08));
    p.fillRect(QRect(x, peakY, w, 5), QColor(0x3a, 0x12, 0x10));
}

void panTrack(QPainter &p, const QJsonObject &L, int centre, int dy)
{
    // The knob's centre column travels centre-20 .. centre+20.
    const QJsonObject pan = node(L, "mixer.strip.pan");
    // The 6 is half the height of the 12-pixel panKnob. With the knob's top at the table's y, the
    // groove on rows y - 1 and y runs behind the knob's two middle rows.
    const int y = num(pan, "y") + 6 - dy;
    // One pixel longer at each end than the travel of the knob's centre column.
    p.fillRect(QRect(QPoint(centre - 21, y - 1), QPoint(centre + 21, y)), QColor(0x07, 0x08, 0x09));
    hline(p, centre - 21, centre + 21, y + 1, QColor(0x3a, 0x3e, 0x45));
    vline(p, centre, y - 4, y - 3, pal::captionDim);
    QFont f = uiFont(7, true, true);
    text(p, QRect(centre - 24, y - 13, 8, 8), Qt::AlignCenter, f, pal::captionDim, "L");
    text(p, QRect(centre + 17, y - 13, 8, 8), Qt::AlignCenter, f, pal::captionDim, "R");
    text(p, QRect(centre - 12, y - 13, 24, 8), Qt::AlignCenter, f, pal::captionDim, "PAN");
}

void displayBox(QPainter &p, int x, int y, int w, int h)
{
    valueBox(p, QRect(x, y, w, h));
}

} // namespace

// Paints the fixed background of one strip, with the buttons in their unlit look. The layout table
// holds positions in one common coordinate system, while the picture starts at its own 0,0, so dx
// and dy are taken off each position read from the table. The master plate is finished and
// returned in its own branch; the single and linked plates share the code after it.
QImage stripPlate(const QJsonObject &L, Plate kind, bool selected)
{
    const QJsonObject strip = node(L, "mixer.strip");
    QJsonObject geo = kind == Plate::Single ? node(L, "mixer.plate")
                      : kind == Plate::Linked ? node(L, "mixer.linkedPlate")
                                              : node(L, "mixer.masterPlate");
    // A missing width or height reads as 0 and gives a null image.
    const int w = num(geo, "w"), h = num(geo, "h");
    // A single plate is laid out at the odd strip's place, so its branch below must take the odd
    // entries of the table too; mixing in others would shift parts against this origin.
    const int dx = kind == Plate::Single ? num(geo, "oddX") : num(geo, "x");
    const int dy = num(geo, "y");
    QImage img = kind == Plate::Master ? newRGB(w, h, pal::body) : newRGBA(w, h);
    QPainter p(&img);
    plateBody(p, w, h, selected, kind == Plate::Master);

    const int faceW = num(strip, "faceW"), faceH = num(strip, "faceH");
    const int bw = num(strip, "buttonW");
    const QJsonObject fd = node(L, "mixer.strip.fader");
    const QJsonObject mt = node(L, "mixer.strip.meter");
    const QJsonObject fdisp = node(L, "mixer.strip.faderDisplay");

    auto faceAt = [&](int buttonX, int buttonY, const QString &cap) {
        // Centres the face across the button's width; both share the same top row. The integer
        // division drops half a pixel when the widths differ by an odd number.
        QRect r(buttonX - dx + (bw - faceW) / 2, buttonY - dy, faceW, faceH);
        drawFace(p, r, cap, Face::Unlit);
    };

    if (kind == Plate::Master) {
        const QJsonObject mm = node(L, "mixer.strip.masterMute");
        // Title where the channel strips carry their select buttons.
        QRect title(4, 7, w - 8, 14);
        // valueBox puts its border outside the rectangle it is given. Shrinking the title by one
        // pixel first brings that border back onto the title's outermost pixels.
        valueBox(p, title.adjusted(1, 1, -1, -1));
        spacedText(p, title, Qt::AlignCenter, uiFont(9, true), pal::caption, "STEREO", 0.8);
        text(p, QRect(0, 28, w, 12), Qt::AlignCenter, uiFont(8, true, true), pal::captionDim, "MASTER");
        drawFace(p, QRect(num(mm, "x") - dx, num(mm, "y") - dy, num(mm, "w"), num(mm, "h")), "MUTE",
                 Face::Unlit);
        // The body in faderCap is centred 10 pixels into its 20-pixel label, so cx is the middle
        // of a cap whose label starts at masterX.
        const int cx = num(fd, "masterX") - dx + 10;
        faderSlot(p, L, cx, cx - 11, dy, cx - 9, cx + 9);
        meterSlot(p, L, num(mt, "masterLX") - dx, dy);
        meterSlot(p, L, num(mt, "masterRX") - dx, dy);
        // Master peak lamps stand one row lower than the strips'.
        const int peakY = num(node(L, "mixer.strip.peak"), "masterY") - dy;
        for (int lx : {num(mt, "masterLX") - dx, num(mt, "masterRX") - dx}) {
            // meterSlot has already painted a lamp at the strips' height, so this must come after
            // it and hide that one. If the strips' lamp starts at row 100 and the master's at 101,
            // this fill covers rows 99 to 106, which includes the old recess on rows 99 to 105.
            p.fillRect(QRect(lx - 1, peakY - 2, 8, 8), QColor(0x06, 0x07, 0x08));
            p.fillRect(QRect(lx, peakY, 6, 5), QColor(0x3a, 0x12, 0x10));
        }
        // Meter scale right of the bars: two rows per dB from 0 dB at the top.
        const int meterTop = num(mt, "top") - dy;
        // First column past the right bar: six pixels of bar and one of its dark margin.
        const int scaleX = num(mt, "masterRX") - dx + 7;
        for (int db : {0, 6, 12, 24, 40}) {
            // Follows the scale of meterBar, where a row is half a dB: the 12 dB tick falls on row
            // 24, just where yellow gives way to green.
            const int y = meterTop + 2 * db;
            hline(p, scaleX, scaleX + 1, y, pal::captionDim);
            // The width is chosen so that the box ends at column w - 2 and leaves the plate's
            // right edge free.
            text(p, QRect(scaleX + 2, y - 5, w - scaleX - 3, 10), Qt::AlignLeft | Qt::AlignVCenter, uiFont(7, false, true),
                 pal::captionDim, QString::number(db));
        }
        QFont f = uiFont(8, true, true);
        const int barBottom = num(mt, "bottom") - dy;
        text(p, QRect(num(mt, "masterLX") - dx - 1, barBottom + 3, 8, 9), Qt::AlignCenter, f, pal::captionDim, "L");
        text(p, QRect(num(mt, "masterRX") - dx - 1, barBottom + 3, 8, 9), Qt::AlignCenter, f, pal::captionDim, "R");
        displayBox(p, num(fdisp, "masterX") - dx - 2, num(fdisp, "masterY") - dy - 1, num(fdisp, "w") + 4,
                   num(fdisp, "h") + 2);
        return img;
    }

    const QJsonObject sel = node(L, "mixer.strip.select");
    const QJsonArray buttons = strip.value("buttons").toArray();
    if (kind == Plate::Single) {
        // Recess under the select face (the face itself is the button's picture).
        QRect s(num(sel, "x") - dx + 3, num(sel, "y") - dy - 1, faceW + 2, 15);
        p.fillRect(s, QColor(0x10, 0x11, 0x13));
        for (const QJsonValue &v : buttons) {
            const QJsonObject b = v.toObject();
            faceAt(num(strip, "buttonX"), num(b, "y"), b.value("name").toString());
        }
        panTrack(p, L, num(node(L, "mixer.strip.pan"), "oddCentre") + 8 - dx, dy);
        const int cx = num(fd, "oddX") - dx + 10;
        faderSlot(p, L, cx, cx - 11, dy, cx - 8, cx + 8);
        meterSlot(p, L, num(mt, "oddX") - dx, dy);
        displayBox(p, num(fdisp, "oddX") - dx + 2, num(fdisp, "y") - dy - 1, num(fdisp, "w"), num(fdisp, "h") + 2);
    } else {
        const QJsonObject lk = node(L, "mixer.strip.linked");
        const QJsonObject ls = lk.value("select").toObject();
        QRect s(num(ls, "x") - dx - 1, num(ls, "y") - dy - 1, num(ls, "w") + 2, num(ls, "h") + 2);
        p.fillRect(s, QColor(0x10, 0x11, 0x13));
        for (const QJsonValue &v : buttons) {
            const QJsonObject b = v.toObject();
            const QString name = b.value("name").toString();
            // A linked plate has one button for both channels except here, where left and right
            // each get their own on the same row. The test is on the exact name in the table;
            // under another name the button would be drawn once, at the linked position.
            if (name == "PHASE") {
                faceAt(num(strip, "buttonX"), num(b, "y"), "PHASE L");
                faceAt(num(lk, "phaseRX"), num(b, "y"), "PHASE R");
            } else {
                faceAt(num(lk, "buttonX"), num(b, "y"), name);
            }
        }
        const QJsonObject pan = node(L, "mixer.strip.pan");
        // Each channel keeps its own pan track and meter, while the pair shares one fader and one
        // display.
        panTrack(p, L, num(pan, "oddCentre") + 8 - dx, dy);
        panTrack(p, L, num(pan, "evenCentre") + 8 - dx, dy);
        const int cx = num(fd, "linkedX") - dx + 10;
        faderSlot(p, L, cx, cx - 11, dy, cx - 8, cx + 8);
        meterSlot(p, L, num(mt, "linkedLX") - dx, dy);
        meterSlot(p, L, num(mt, "linkedRX") - dx, dy);
        QFont f = uiFont(8, true, true);
        const int barBottom = num(mt, "bottom") - dy;
        // The box is one pixel wider than the 6-pixel bar on each side, which centres the letter
        // under it.
        text(p, QRect(num(mt, "linkedLX") - dx - 1, barBottom + 3, 8, 9), Qt::AlignCenter, f, pal::captionDim, "L");
        text(p, QRect(num(mt, "linkedRX") - dx - 1, barBottom + 3, 8, 9), Qt::AlignCenter, f, pal::captionDim, "R");
        displayBox(p, num(fdisp, "linkedX") - dx + 2, num(fdisp, "linkedY") - dy - 1, num(fdisp, "w"),
                   num(fdisp, "h") + 2);
    }
    return img;
}

QImage buttonFace(const QString &caption, bool disabled, const QColor &lit)
{
    QImage img = newRGBA(50, 13);
    QPainter p(&img);
    // The lit colour has no effect on a disabled face, as drawFace uses it for Face::Lit alone.
    drawFace(p, img.rect(), caption, disabled ? Face::Disabled : Face::Lit, lit);
    return img;
}

QImage linkFace(bool linked)
{
    QImage img = newRGBA(50, 13);
    QPainter p(&img);
    drawFace(p, img.rect(), "LINK", linked ? Face::Lit : Face::Unlit, pal::green);
    return img;
}

QImage selectFace(const QString &caption, int w, bool checked)
{
    QImage img = newRGBA(w, 15);
    QPainter p(&img);
    // The single strips' buttons are 13 high and cut the top and bottom row.
    QRect r = w == 50 ? QRect(0, 1, w, 13) : QRect(0, 0, w, 15);
    drawFace(p, r, caption, checked ? Face::Lit : Face::Unlit, pal::orange, true);
    if (!checked) {
        // Channel names read brighter than the unlit button captions.
        QFont f = uiFont(9, true, true);
        // Wipes out the caption that drawFace has just painted, leaving the border alone. The
        // colour must equal the Face::Unlit fill in drawFace, or a patch would show; the font and
        // text box match too, so the brighter caption lands in the same place.
        p.fillRect(r.adjusted(2, 2, -2, -2), QColor(0x15, 0x17, 0x1a));
        text(p, r.adjusted(1, 0, 1, 0), Qt::AlignCenter, f, QColor(0xc8, 0xcd, 0xd5), caption);
    }
    return img;
}

QImage lowCutFace(bool on)
{
    // Opaque: the button has no style sheet and would show the page's corner.
    QImage img = newRGBA(31, 14);
    // The face has rounded corners that do not cover the whole picture, so this colour shows
    // through there.
    img.fill(pal::panel);
    QPainter p(&img);
    drawFace(p, img.rect(), on ? "ON" : "OFF", on ? Face::Lit : Face::Unlit, pal::orange);
    return img;
}

QImage faderCap(bool master)
{
    QImage img = newRGBA(22, 31);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Shown in a 20x30 label: columns 1..20 and rows 0..29 are what shows.
    QRectF body(1.5, 0.5, 19, 29);
    QPainterPath path;
    path.addRoundedRect(body, 2.5, 2.5);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    if (master) {
        g.setColorAt(0.0, QColor(0x6a, 0x6e, 0x76));
        // The two close stops make a sharp step at about rows 14 to 15, right under the index
        // line.
        g.setColorAt(0.48, QColor(0x3a, 0x3d, 0x43));
        g.setColorAt(0.52, QColor(0x30, 0x33, 0x38));
        g.setColorAt(1.0, QColor(0x55, 0x59, 0x60));
    } else {
        g.setColorAt(0.0, QColor(0xd8, 0xdb, 0xe0));
        g.setColorAt(0.48, QColor(0x9a, 0x9f, 0xa7));
        g.setColorAt(0.52, QColor(0x86, 0x8b, 0x93));
        g.setColorAt(1.0, QColor(0xc2, 0xc6, 0xcc));
    }
    p.fillPath(path, g);
    p.setPen(QPen(master ? QColor(0x1c, 0x1d, 0x20) : QColor(0x40, 0x43, 0x48), 1.0));
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Grip ridges above and below the index line.
    const QColor ridge = master ? QColor(0x24, 0x26, 0x2a) : QColor(0x6c, 0x71, 0x78);
    const QColor ridgeHi = master ? QColor(0x7a, 0x7e, 0x86) : QColor(0xee, 0xf0, 0xf3);
    for (int y : {4, 7, 10, 19, 22, 25}) {
        // A dark row with a light one below it reads as a groove. The last ridge above ends at row
        // 11 and the first below starts at row 19, which keeps the index line clear.
        hline(p, 4, 17, y, ridge);
        hline(p, 4, 17, y + 1, ridgeHi);
    }
    // Index line at row 15: the level the fader stands at.
    const QColor index = master ? pal::red : QColor(0x10, 0x11, 0x13);
    hline(p, 2, 19, 14, index);
    hline(p, 2, 19, 15, index);
    return img;
}

QImage panKnob(bool centred)
{
    QImage img = newRGBA(12, 12);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The gradient's centre lies up and left of the knob's middle at 6,6, so the light seems to
    // come from the top left.
    QRadialGradient g(QPointF(4.5, 4.0), 7.0);
    g.setColorAt(0, QColor(0xe4, 0xe7, 0xeb));
    g.setColorAt(1, QColor(0x80, 0x85, 0x8d));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x1a, 0x1b, 0x1e), 1.0));
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    // Centre: a dark dot; off centre: an orange ring, so a moved pan shows at a glance.
    if (centred) {
        p.setBrush(QColor(0x22, 0x24, 0x28));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 4, 4));
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal::orange, 2.0));
        p.drawEllipse(QRectF(2.5, 2.5, 7, 7));
    }
    return img;
}

QImage meterBar()
{
    // Row r stands for -r/2 dB. The bar moves in steps of 2 rows, so every
    // other row is a gap and the meter reads as LED segments. The bottom row
    // is the 1-pixel rest position and stays dark.
    QImage img = newRGBA(6, 107);
    QPainter p(&img);
    for (int r = 0; r < 107; ++r) {
        if (r % 2 == 0 || r == 106) {
            hline(p, 0, 5, r, QColor(0x06, 0x07, 0x08));
            continue;
        }
        // Rows 1 to 5 are red, down to -2.5 dB; rows 7 to 23 are yellow, from -3.5 to -11.5 dB;
        // the rest is green. meterSlot repeats these limits.
        QColor c = r < 6 ? pal::red : r < 24 ? pal::yellow : pal::green;
        hline(p, 0, 5, r, c.darker(125));
        // The outer columns 0 and 5 keep the darker shade, which gives each segment soft ends.
        hline(p, 1, 4, r, c);
    }
    return img;
}

QImage peakLamp()
{
    QImage img = newRGB(6, 5, pal::red.darker(130));
    QPainter p(&img);
    p.fillRect(1, 1, 4, 3, pal::red);
    p.fillRect(2, 1, 2, 1, QColor(0xff, 0x9a, 0x90));
    return img;
}

QImage grBar(const QColor &c)
{
    // Bottom-aligned in a label that grows downwards: the bottom row shows first.
    QImage img = newRGB(5, 63, QColor(0x06, 0x07, 0x08));
    QPainter p(&img);
    // Counting up from the bottom puts a lit segment on row 62, so the first row to show is never
    // a gap. The 63 rows hold 32 lit ones and 31 gaps.
    for (int r = 62; r >= 0; r -= 2) {
        hline(p, 0, 4, r, c.darker(125));
        hline(p, 1, 3, r, c);
    }
    return img;
}

QImage knobFrame(int frame)
{
    QImage img = newRGBA(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(9, 9);
    // Soft shadow, body, rim light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(QRectF(0.5, 1.0, 17, 17));
    QRadialGradient g(QPointF(7, 6), 10);
    g.setColorAt(0, QColor(0x5a, 0x5f, 0x68));
    g.setColorAt(1, QColor(0x1e, 0x20, 0x24));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1.0));
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6c, 0x72, 0x7c), 0.8));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so the rim
    // light runs from 60 to 150 degrees, over the top and to the upper left.
    p.drawArc(QRectF(2.5, 2.5, 13, 13), 60 * 16, 90 * 16);
    // Pointer: frame 0 at seven o'clock, 15 degrees per frame clockwise.
    const qreal deg = (frame - 10) * 15.0;
    const qreal a = qDegreesToRadians(deg);
    // Image rows grow downwards, so the cosine is negated. For frame 0 this gives about (-0.5,
    // 0.87), down and to the left.
    const QPointF dir(qSin(a), -qCos(a));
    p.setPen(QPen(pal::orange, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * 2.2, c + dir * 6.6);
    return img;
}

void drawModeText(QPainter &p, const QRect &box)
{
    p.fillRect(box, QColor(0x04, 0x05, 0x06));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::cyan);
    // Dividing by 2.0 keeps the half pixel of an odd height, so the dot stays centred on the box.
    p.drawEllipse(QRectF(box.left() + 8, box.top() + box.height() / 2.0 - 2.5, 5, 5));
    p.restore();
    // Leaving out 10 pixels on the left for the dot moves the text's centre right by 5. In a
    // 200-pixel box it goes from 100 to 105, and spacedText adds 1 more for the spacing of 1.2.
    spacedText(p, box.adjusted(10, 0, 0, 0), Qt::AlignCenter, uiFont(10, true), pal::cyan, "AUDIO INTERFACE",
               1.2);
}

QImage modeBanner()
{
    // Opaque: the banner label has no style sheet and inherits the page picture.
    QImage img = newRGBA(200, 18);
    img.fill(QColor(0x04, 0x05, 0x06));
    QPainter p(&img);
    drawModeText(p, img.rect());
    return img;
}

QImage arrow(const QJsonObject &L, int width)
{
    const QJsonObject a = node(L, "output.arrowLabels");
    const int h = num(a, "h");
    const int row = num(a, "lineRow");
    const int col = num(a, "sourceColumn");
    QImage img = newRGBA(width, h);
    QPainter p(&img);
    // Wire from the source line to the LINE OUT box, with a junction dot on
    // the source and a head at the box.
    hline(p, col, width - 6, row, pal::orange);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::orange);
    // The circle's centre is at col + 0.5 and row + 0.5, the middle of the wire's first pixel; the
    // head below is centred on the same half row.
    p.drawEllipse(QRectF(col - 2.5, row - 2.5, 6, 6));
    QPolygonF head;
    head << QPointF(width - 7, row - 4) << QPointF(width, row + 0.5) << QPointF(width - 7, row + 5);
    p.drawPolygon(head);
    return img;
}

QImage appIcon(int size)
{
    QImage img = newRGBA(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = size / 32.0;
    // Everything after this is drawn on a 32x32 grid, pen widths included. A 16-pixel icon halves
    // it all, so its outline is half a pixel wide.
    p.scale(s, s);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0x36, 0x3a, 0x41));
    g.setColorAt(1, QColor(0x17, 0x19, 0x1d));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0a, 0x0b, 0x0d), 1.0));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    const qreal xs[3] = {9.5, 16, 22.5};
    const qreal caps[3] = {18, 9, 14};
    for (int i = 0; i < 3; ++i) {
        // The body's outline pen is still set on the first pass and has to go before the slots and
        // caps are drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x05, 0x05, 0x06));
        p.drawRoundedRect(QRectF(xs[i] - 1, 6, 2, 20), 1, 1);
        p.setBrush(i == 1 ? pal::orange : QColor(0xd8, 0xdb, 0xe0));
        // The cap is 7 wide, so 3.5 to the left centres it on its slot. The tops at 18, 9 and 14
        // keep the 5-pixel caps within the slot's rows 6 to 26.
        p.drawRoundedRect(QRectF(xs[i] - 3.5, caps[i], 7, 5), 1.2, 1.2);
    }
    return img;
}
