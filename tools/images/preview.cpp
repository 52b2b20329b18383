// Composed previews: each page background with the controls' pictures laid
// over it at the form's geometry, so the pictures can be judged together
// before (and without) the real window.
#include "paint.h"
#include "pictures.h"

#include <QDir>
#include <QPixmap>

namespace {

// Holds a reference to the caller's painter, so it must not outlive it. Both helpers draw straight
// into the page, and whatever is drawn later lies on top, so the order of calls in the page
// functions is the stacking order.
struct Composer {
    QPainter &p;
    QString dir;

    // Reads the picture from disk at each call, so the resource tree under dir has to be written
    // first. A file that fails to load gives a null image of size 0, and the label then draws
    // nothing.
    QImage img(const QString &rel) const { return QImage(QDir(dir).filePath(rel)); }

    // A label's pixmap at Qt's alignment inside the label rectangle, clipped to it.
    void label(const QRect &r, const QString &rel, Qt::Alignment a = Qt::AlignCenter, const QRect &clip = QRect())
    {
        const QImage i = img(rel);
        // Without a centre, right or bottom flag the picture stays at the top left. One larger
        // than the label gets a negative offset: 30 pixels of height centred in 13 give (13 - 30)
        // / 2 = -8, and the clip below cuts the overhang.
        int x = r.x(), y = r.y();
        if (a & Qt::AlignHCenter)
            x += (r.width() - i.width()) / 2;
        else if (a & Qt::AlignRight)
            x += r.width() - i.width();
        if (a & Qt::AlignVCenter)
            y += (r.height() - i.height()) / 2;
        else if (a & Qt::AlignBottom)
            y += r.height() - i.height();
        p.save();
        // A null clip means the label's own rectangle alone; otherwise the parent area trims it
        // further. The save and restore around it keep this clip from cutting whatever is drawn
        // next.
        p.setClipRect(clip.isNull() ? r : (r & clip));
        p.drawImage(x, y, i);
        p.restore();
    }
    // Size is in pixels, not points, so the text keeps its size whatever the image's resolution.
    // Unlike label(), it sets no clip here.
    void say(const QRect &r, const QString &s, const QColor &c, int px, Qt::Alignment a = Qt::AlignCenter)
    {
        QFont f("Liberation Sans");
        f.setPixelSize(px);
        text(p, r, int(a), f, c, s);
    }
};

// Draws two separate strips and the link button they share. Pair counts from 0 and channels from
// 1, so pair 3 gives channels 7 and 8. Settings are computed from the channel number, so each run
// gives the same picture.
void singlePair(Composer &c, const QJsonObject &L, int sx, int pair, bool selectOdd)
{
    const int sy = num(node(L, "mixer.pairStacks"), "y");
    // The pair's visible area. The plates start 2 pixels left of it and end 5 below it, so this
    // clip trims those edges.
    const QRect clip(sx, sy, 116, 313);
    const int odd = 2 * pair + 1;
    for (int side = 0; side < 2; ++side) {
        const int ch = odd + side;
        const int ox = side * 59; // even strip objects stand 59 further right
        // Only the odd strip can show as selected; the same flag picks the plate and the ending of
        // the select button's file, e.g. Analog1_1.png beside Analog2_0.png.
        const bool sel = side == 0 && selectOdd;
        c.label(QRect(sx - 2 + ox, sy + 5, 58, 313), sel ? "track/Tessor_1-16_s.png" : "track/Tessor_track.png",
                Qt::AlignLeft | Qt::AlignVCenter, clip);
        c.label(QRect(sx - 2 + ox, sy + 13, 58, 13), QString("track/select/Analog%1_%2.png").arg(ch).arg(sel ? 1 : 0),
                Qt::AlignCenter, clip);
        // Some buttons lit, one disabled, to judge them against the plate.
        if (ch % 3 == 0)
            c.label(QRect(sx - 2 + ox, sy + 49, 58, 13), "track/EQ.png", Qt::AlignCenter, clip);
        if (ch % 4 == 1)
            c.label(QRect(sx - 2 + ox, sy + 64, 58, 13), "track/COMP.png", Qt::AlignCenter, clip);
        if (ch == 5)
            c.label(QRect(sx - 2 + ox, sy + 86, 58, 13), "track/SOLO.png", Qt::AlignCenter, clip);
        if (ch == 6 || ch == 12)
            c.label(QRect(sx - 2 + ox, sy + 102, 58, 13), "track/MUTE.png", Qt::AlignCenter, clip);
        if (ch == 2)
            c.label(QRect(sx - 2 + ox, sy + 31, 58, 13), "track/PHASE.png", Qt::AlignCenter, clip);
        if (ch == 9)
            c.label(QRect(sx - 2 + ox, sy + 31, 58, 13), "track/PHASE_disable.png", Qt::AlignCenter, clip);
        // Spreads the faders over offsets 144 to 244: channel 1 gives 144 + 37 = 181, channel 5
        // gives 144 + 185 % 101 = 228.
        const int fpos = 144 + (ch * 37) % 101;
        c.label(QRect(sx + 12 + ox, sy + fpos, 20, 30), "track/Feder.png", Qt::AlignCenter, clip);
        // Gives one of five positions, 10 to 30 in steps of 5. Channel 1 has 7 % 5 = 2 and stays
        // at 20, which takes the other knob picture; channel 2 has 14 % 5 = 4 and moves to 30.
        const int pan = 20 + ((ch * 7) % 5 - 2) * 5;
        c.label(QRect(sx + pan + ox, sy + 128, 16, 12), pan == 20 ? "track/PAN.png" : "track/PAN_c.png",
                Qt::AlignCenter, clip);
        // The count of pixels hidden at the meter's top, 0 to 106. Top and height change together,
        // so the bottom edge stays put: channel 1 hides 23 and shows the lower 84 of 107.
        const int dot = (ch * 23) % 107;
        c.label(QRect(sx + 37 + ox, sy + 154 + dot, 6, 107 - dot), "track/Meter.png", Qt::AlignLeft | Qt::AlignBottom,
                clip);
        if (dot < 2)
            c.label(QRect(sx + 37 + ox, sy + 148, 6, 5), "track/Peak.png", Qt::AlignLeft | Qt::AlignBottom, clip);
        c.say(QRect(sx + ox, sy + 277, 50, 12), ch == 4 ? "infinity " : "-12 dB", pal::orange, 12,
              Qt::AlignRight | Qt::AlignVCenter);
    }
    // Straddles both strips, so it comes after the loop; the even strip's plate would otherwise
    // cover part of it.
    c.label(QRect(sx + 27, sy + 299, 58, 13), "track/LINK_0.png", Qt::AlignCenter, clip);
}

// One plate, select button and fader serve both channels, while pan knobs and meters stay double.
// The select file names both channels: pair 6, when selected, uses Analog13-14_LINK_1.png.
void linkedPair(Composer &c, const QJsonObject &L, int sx, int pair, bool selected)
{
    const int sy = num(node(L, "mixer.pairStacks"), "y");
    const QRect clip(sx, sy, 116, 313);
    const int odd = 2 * pair + 1;
    c.label(QRect(sx - 2, sy + 5, 117, 313), selected ? "track/Tessor_LINK_s.png" : "track/Tessor_LINK.png",
            Qt::AlignCenter, clip);
    c.label(QRect(sx + 27, sy + 299, 58, 13), "track/LINK_1.png", Qt::AlignCenter, clip);
    c.label(QRect(sx + 28, sy + 49, 58, 13), "track/EQ.png", Qt::AlignCenter, clip);
    c.label(QRect(sx + 14, sy + 12, 84, 15),
            QString("track/select_LINK/Analog%1-%2_LINK_%3.png").arg(odd).arg(odd + 1).arg(selected ? 1 : 0),
            Qt::AlignCenter, clip);
    c.label(QRect(sx + 35, sy + 170, 20, 30), "track/Feder.png", Qt::AlignCenter, clip);
    c.label(QRect(sx + 10, sy + 128, 16, 12), "track/PAN_c.png", Qt::AlignCenter, clip);
    c.label(QRect(sx + 99, sy + 128, 16, 12), "track/PAN_c.png", Qt::AlignCenter, clip);
    // Offset and height add up to 107 in both meters (30 + 77, 36 + 71), so they end on the same
    // bottom line as those of single strips.
    c.label(QRect(sx + 63, sy + 154 + 30, 6, 77), "track/Meter.png", Qt::AlignLeft | Qt::AlignBottom, clip);
    c.label(QRect(sx + 75, sy + 154 + 36, 6, 71), "track/Meter.png", Qt::AlignLeft | Qt::AlignBottom, clip);
    c.say(QRect(sx + 30, sy + 278, 50, 12), "-4 dB", pal::orange, 12, Qt::AlignRight | Qt::AlignVCenter);
}

void mixer(Composer &c, const QJsonObject &L)
{
    // The layout's x list sets how many pairs are drawn. Pairs 1 and 6 are linked, and pairs 0 and
    // 6 selected, so one page shows both kinds of plate in both states.
    const QList<int> xs = ints(node(L, "mixer.pairStacks"), "x");
    for (int k = 0; k < xs.size(); ++k) {
        if (k == 1 || k == 6)
            linkedPair(c, L, xs[k], k, k == 6);
        else
            singlePair(c, L, xs[k], k, k == 0);
    }
    // Master strip.
    const QRect ms = rectOf(node(L, "mixer.masterStack"));
    // All master parts are placed relative to the stack's corner and clipped to its rectangle.
    c.label(QRect(ms.x() - 2, ms.y() + 6, 74, 330), "track/Tessor_master.png", Qt::AlignCenter, ms);
    c.label(QRect(ms.x() + 17, ms.y() + 157, 20, 30), "track/Feder_master.png", Qt::AlignCenter, ms);
    c.label(QRect(ms.x() + 10, ms.y() + 103, 50, 13), "track/MUTE.png", Qt::AlignCenter, ms);
    c.label(QRect(ms.x() + 43, ms.y() + 160, 6, 101), "track/Meter.png", Qt::AlignLeft | Qt::AlignBottom, ms);
    c.label(QRect(ms.x() + 51, ms.y() + 166, 6, 95), "track/Meter.png", Qt::AlignLeft | Qt::AlignBottom, ms);
    c.say(QRect(ms.x() + 8, ms.y() + 278, 50, 12), "0 dB", pal::orange, 12, Qt::AlignRight | Qt::AlignVCenter);
    // Names.
    const QJsonObject nf = node(L, "mixer.nameFields");
    const QList<int> nx = ints(nf, "x");
    for (int i = 0; i < nx.size(); ++i)
        c.say(QRect(nx[i], num(nf, "y"), 58, 16), i % 3 ? QString("Ch %1").arg(i + 1) : "Vocal", Qt::black, 12);

    // Editor: knobs at their initial frames, displays with their first texts.
    const QString eqFrames[] = {"1200", "1200", "1200", "1200", "1130", "1100", "900", "800", "1030", "1030"};
    const QString eqTexts[] = {"0", "0", "0", "0", "5.0k", "1.2k", "300", "80", "1.00", "1.00"};
    const QJsonArray eqk = node(L, "mixer.eq").value("knobs").toArray();
    for (int i = 0; i < eqk.size(); ++i) {
        const QJsonObject k = eqk[i].toObject();
        // Holds x, y and width of the value display; its height is fixed at 11.
        const QJsonArray d = k.value("disp").toArray();
        c.label(QRect(num(k, "x"), num(k, "y"), 18, 18), "track/knob_s/knob-s_" + eqFrames[i] + ".png");
        c.say(QRect(d[0].toInt(), d[1].toInt(), d[2].toInt(), 11), eqTexts[i], pal::orange, 12);
    }
    const QString cFrames[] = {"1700", "700", "700", "700", "700"};
    const QString cTexts[] = {"0", "1.0:1", "0", "2", "10"};
    const QJsonArray ck = node(L, "mixer.comp").value("knobs").toArray();
    for (int i = 0; i < ck.size(); ++i) {
        const QJsonObject k = ck[i].toObject();
        const QJsonArray d = k.value("disp").toArray();
        c.label(QRect(num(k, "x"), num(k, "y"), 18, 18), "track/knob_s/knob-s_" + cFrames[i] + ".png");
        c.say(QRect(d[0].toInt(), d[1].toInt(), d[2].toInt(), 11), cTexts[i], pal::orange, 12);
    }
    c.label(rectOf(node(L, "mixer.eq.lowCut")), "track/LCF_off.png");
    const QRect gr = rectOf(node(L, "mixer.comp.gr"));
    c.label(QRect(gr.x(), gr.y(), 5, 31), "track/GR_available.png", Qt::AlignLeft | Qt::AlignBottom);
    // A flat EQ line and a 1:1 compressor curve in the "on" colour.
    const QRect eg = rectOf(node(L, "mixer.eq.graph"));
    hline(c.p, eg.left(), eg.right(), eg.top() + 38, pal::cyan);
    const QRect cg = rectOf(node(L, "mixer.comp.graph"));
    // Clip, antialiasing, pen and brush are changed for the curve alone; without the restore they
    // would carry over to the mode label.
    c.p.save();
    c.p.setClipRect(cg);
    c.p.setRenderHint(QPainter::Antialiasing, true);
    c.p.setBrush(pal::cyan);
    c.p.setPen(pal::cyan);
    QPolygon poly;
    // A closed, filled shape: from the lower left it climbs 34 pixels over 34 to the bend at (34,
    // 33), then only 3 more over the remaining 31.
    poly << QPoint(cg.x(), cg.y() + 67) << QPoint(cg.x() + 65, cg.y() + 67) << QPoint(cg.x() + 65, cg.y() + 30)
         << QPoint(cg.x() + 34, cg.y() + 33);
    c.p.drawPolygon(poly);
    c.p.restore();
    c.label(QRect(665, 10, 200, 18), "track/mode/mode_audio-interface.png", Qt::AlignLeft | Qt::AlignVCenter);
}

// Uses fixed coordinates and ignores the layout. The four rows stand 34 pixels apart, at y 82,
// 116, 150 and 184.
void interface(Composer &c, const QJsonObject &)
{
    const QColor v = pal::violet;
    const QString caps[] = {"Software Version \uff1a", "Firmware Version \uff1a", "Device \uff1a", "Sample Rate \uff1a"};
    const QString vals[] = {"2.10 0048", "1.05", "Mox-Tessor", "48000 Hz"};
    for (int i = 0; i < 4; ++i) {
        c.say(QRect(80, 82 + i * 34, 160, 28), caps[i], v, 16, Qt::AlignLeft | Qt::AlignVCenter);
        c.say(QRect(246, 82 + i * 34, 160, 28), vals[i], v, 16, Qt::AlignLeft | Qt::AlignVCenter);
    }
    c.say(QRect(510, 190, 141, 18), "Mixer True Bypass \uff1a ", v, 16, Qt::AlignLeft | Qt::AlignVCenter);
    c.say(QRect(690, 190, 61, 16), "( ) ON", v, 16, Qt::AlignLeft | Qt::AlignVCenter);
    c.say(QRect(760, 190, 61, 16), "(o) OFF", v, 16, Qt::AlignLeft | Qt::AlignVCenter);
    c.say(QRect(880, 30, 161, 21), "www.example.com", QColor(0xaa, 0xaa, 0xff), 16);
    c.label(QRect(10, 277, 1044, 150), "Rear.png");
    c.say(QRect(741, 454, 300, 16), "ORVANE Mox-Tessor Settings Panel", v, 12, Qt::AlignRight | Qt::AlignVCenter);
    c.say(QRect(741, 469, 300, 16), "(c) the maker", v, 12, Qt::AlignRight | Qt::AlignVCenter);
    c.label(QRect(665, 10, 200, 18), "track/mode/mode_audio-interface.png", Qt::AlignLeft | Qt::AlignVCenter);
}

void output(Composer &c, const QJsonObject &L)
{
    const QJsonObject sel = node(L, "output.selectors");
    const QJsonObject al = node(L, "output.arrowLabels");
    const QJsonArray arrows = L.value("arrows").toArray();
    // Index into the arrow table for each of the eight rows. Entries 2 and 3 are passed over, so
    // the third row shows entry 4.
    const int initial[] = {0, 1, 4, 5, 6, 7, 8, 9};
    for (int n = 0; n < 8; ++n) {
        // The selectors' pitch moves the arrow too, which keeps each arrow level with its
        // selector.
        const int dy = n * num(sel, "pitch");
        const QJsonObject a = arrows[initial[n]].toObject();
        c.label(QRect(num(al, "x"), num(al, "y") + dy, num(al, "w"), num(al, "h")),
                "arow_Tessor/" + a.value("file").toString(), Qt::AlignRight | Qt::AlignVCenter);
        const QRect f(num(sel, "x"), num(sel, "y") + dy, num(sel, "w"), num(sel, "h"));
        c.say(f.adjusted(4, 0, 0, 0), a.value("source").toString() + "", Qt::white, 10, Qt::AlignLeft | Qt::AlignVCenter);
    }
    c.say(rectOf(node(L, "output.sendCheckBox")), "[x] Computer out to Stereo BUS", Qt::white, 11,
          Qt::AlignLeft | Qt::AlignVCenter);
    c.label(QRect(665, 10, 200, 18), "track/mode/mode_audio-interface.png", Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

// Page is 0 for the mixer, 1 for the interface and 2 for the output page. It indexes the
// background table unchecked, so no other value may be passed.
QImage previewPage(const QJsonObject &L, const QString &dir, int page)
{
    const char *bg[] = {"Tessor_back-mixer_s.png", "Tessor_back-interface.png", "Tessor_output_interface.png"};
    // Converted to a 32-bit format because QPainter cannot paint on a palette image, which a PNG
    // may load as.
    QImage out = QImage(QDir(dir).filePath(bg[page])).convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    Composer c{p, dir};
    if (page == 0)
        mixer(c, L);
    else if (page == 1)
        interface(c, L);
    else
        output(c, L);
    return out;
}
