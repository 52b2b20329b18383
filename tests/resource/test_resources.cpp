// The compiled-in picture tree: every file something loads, at its size and
// pixel format, under both path spellings, and the pictures that must line
// up with or differ from each other.
#include <QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest>
#include <QDirIterator>
#include <QResource>

namespace {

enum Fmt { RGB, RGBA, KEYED };

struct Item {
    const char *path;
    int w, h;
    Fmt fmt;
};

// What the panel loads, with the size and format each user relies on.
QVector<Item> manifest()
{
    QVector<Item> m = {
        {"Tessor_back-mixer_s.png", 1044, 503, RGB},
        {"Tessor_back-interface.png", 1044, 503, RGB},
        {"Tessor_output_interface.png", 1044, 503, RGB},
        {"trans.png", 100, 100, KEYED},
        {"Rear.png", 1000, 150, RGBA},
        {"ComputerOut_OFF.png", 400, 80, RGB},
        {"icon/icon_32x32.png", 32, 32, RGBA},
        {"track/Tessor_track.png", 58, 313, RGBA},
        {"track/Tessor_1-16_s.png", 58, 313, RGBA},
        {"track/Tessor_LINK.png", 117, 313, RGBA},
        {"track/Tessor_LINK_s.png", 117, 313, RGBA},
        {"track/Tessor_master.png", 74, 330, RGB},
        {"track/PHASE.png", 50, 13, RGBA},
        {"track/EQ.png", 50, 13, RGBA},
        {"track/COMP.png", 50, 13, RGBA},
        {"track/SOLO.png", 50, 13, RGBA},
        {"track/MUTE.png", 50, 13, RGBA},
        {"track/PHASE_disable.png", 50, 13, RGBA},
        {"track/EQ_disable.png", 50, 13, RGBA},
        {"track/COMP_disable.png", 50, 13, RGBA},
        {"track/LINK_0.png", 50, 13, RGBA},
        {"track/LINK_1.png", 50, 13, RGBA},
        {"track/LCF_off.png", 31, 14, RGBA},
        {"track/LCF_on.png", 31, 14, RGBA},
        {"track/Feder.png", 22, 31, RGBA},
        {"track/Feder_master.png", 22, 31, RGBA},
        {"track/PAN.png", 12, 12, RGBA},
        {"track/PAN_c.png", 12, 12, RGBA},
        {"track/Meter.png", 6, 107, RGBA},
        {"track/Peak.png", 6, 5, RGB},
        {"track/GR_passive.png", 5, 63, RGB},
        {"track/GR_available.png", 5, 63, RGB},
        {"track/GR_active.png", 5, 63, RGB},
        {"track/mode/mode_audio-interface.png", 200, 18, RGBA},
        {"update/Download_250x100.png", 250, 100, RGBA},
        {"update/info_570x160_icon.png", 570, 160, RGBA},
    };
    return m;
}

QStringList knobFrames()
{
    return {"700", "730", "800", "830", "900", "930", "1000", "1030", "1100", "1130", "1200",
            "1230", "1300", "1330", "1400", "1430", "1500", "1530", "1600", "1630", "1700"};
}

struct ArrowItem {
    const char *code;
    int width;
};
const ArrowItem kArrows[] = {{"master-L", 330}, {"master-R", 304}, {"cp-1", 244}, {"cp-2", 218},
                             {"cp-3", 192},     {"cp-4", 166},     {"cp-5", 140}, {"cp-6", 114},
                             {"cp-7", 88},      {"cp-8", 62}};

QVector<Item> fullManifest()
{
    QVector<Item> m = manifest();
    static QList<QByteArray> names; // keeps the generated paths alive
    auto keep = [&](const QString &s) {
        names.append(s.toLatin1());
        return names.last().constData();
    };
    for (const QString &f : knobFrames())
        m.append({keep("track/knob_s/knob-s_" + f + ".png"), 18, 18, RGBA});
    for (int n = 1; n <= 16; ++n)
        for (int s = 0; s <= 1; ++s)
            m.append({keep(QString("track/select/Analog%1_%2.png").arg(n).arg(s)), 50, 15, RGBA});
    for (int n = 1; n <= 15; n += 2)
        for (int s = 0; s <= 1; ++s)
            m.append({keep(QString("track/select_LINK/Analog%1-%2_LINK_%3.png").arg(n).arg(n + 1).arg(s)), 84, 15, RGBA});
    for (const ArrowItem &a : kArrows)
        m.append({keep(QString("arow_Tessor/arrow_Tessor_%1.png").arg(a.code)), a.width, 17, RGBA});
    return m;
}

QByteArray raw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// PNG colour type from the IHDR chunk (2 = RGB, 6 = RGBA), -1 if not a PNG.
int pngColourType(const QByteArray &png)
{
    if (png.size() < 33 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return -1;
    return quint8(png.at(25));
}

bool hasChunk(const QByteArray &png, const char *type)
{
    int pos = 8;
    while (pos + 8 <= png.size()) {
        const quint32 len = qFromBigEndian<quint32>(png.constData() + pos);
        if (png.mid(pos + 4, 4) == type)
            return true;
        pos += 12 + int(len);
    }
    return false;
}

QImage img(const QString &rel)
{
    return QImage(":/Resource/" + rel).convertToFormat(QImage::Format_ARGB32);
}

bool fullyOpaque(const QImage &i)
{
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (qAlpha(i.pixel(x, y)) != 255)
                return false;
    return true;
}

int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void manifestFile_data();
    void manifestFile();
    void treeHoldsOnlyKnownFiles();
    void transparentImage();
    void mustDiffer_data();
    void mustDiffer();
    void knobFramesAllDistinct();
    void opaqueWhereThePageShowsThrough_data();
    void opaqueWhereThePageShowsThrough();
    void arrowsStartOnTheirSourceLine();
    void selectorFieldsAreBlack();
    void sendCornerDiffersOnlyByJunctions();
    void nameBoxesReadableWithDarkText();
    void editorFieldsUnderDisplays_data();
    void editorFieldsUnderDisplays();
    void pageHeadTabsUnderSwitchButtons();
    void meterBarReadsBottomUp();
};

void TestResources::manifestFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("fmt");
    for (const Item &i : fullManifest())
        QTest::newRow(i.path) << QString(i.path) << i.w << i.h << int(i.fmt);
}

void TestResources::manifestFile()
{
    QFETCH(QString, path);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, fmt);

    const QString slash = ":/Resource/" + path;
    QResource res(slash);
    QVERIFY2(res.isValid(), qPrintable(slash));
    QCOMPARE(res.compressionAlgorithm(), QResource::NoCompression);

    const QByteArray png = raw(slash);
    const int type = pngColourType(png);
    switch (fmt) {
    case RGB:
        QCOMPARE(type, 2);
        QVERIFY(!hasChunk(png, "tRNS"));
        break;
    case RGBA:
        QCOMPARE(type, 6);
        break;
    case KEYED:
        QCOMPARE(type, 2);
        QVERIFY(hasChunk(png, "tRNS"));
        break;
    }

    const QImage a(slash);
    QVERIFY(!a.isNull());
    QCOMPARE(a.size(), QSize(w, h));
    // The channel controller, the line-out arrow and the main window write
    // the path without the slash after the colon.
    const QImage b(":Resource/" + path);
    QVERIFY2(!b.isNull(), qPrintable(":Resource/" + path));
    QCOMPARE(b, a);
    QCOMPARE(raw(":Resource/" + path), png);
}

void TestResources::treeHoldsOnlyKnownFiles()
{
    QSet<QString> known;
    for (const Item &i : fullManifest())
        known.insert(QString(i.path));
    QStringList stray;
    QDirIterator it(":/Resource", QDir::Files, QDirIterator::Subdirectories);
    int n = 0;
    while (it.hasNext()) {
        const QString p = it.next().mid(QStringLiteral(":/Resource/").size());
        ++n;
        if (!known.contains(p))
            stray << p;
    }
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    QCOMPARE(n, known.size());
    QCOMPARE(n, 115);
}

void TestResources::transparentImage()
{
    const QImage t(":/Resource/trans.png");
    QVERIFY(t.hasAlphaChannel());
    const QImage a = t.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            QCOMPARE(qAlpha(a.pixel(x, y)), 0);

    // As a tiled style-sheet background it must leave what lies under it untouched.
    QImage under(130, 30, QImage::Format_RGB32);
    under.fill(QColor(12, 200, 99));
    const QImage before = under;
    QPainter p(&under);
    p.drawTiledPixmap(under.rect(), QPixmap::fromImage(t));
    p.end();
    QCOMPARE(under, before);
}

void TestResources::mustDiffer_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    auto row = [](const char *a, const char *b) { QTest::addRow("%s vs %s", a, b) << QString(a) << QString(b); };
    row("track/Tessor_track.png", "track/Tessor_1-16_s.png");
    row("track/Tessor_LINK.png", "track/Tessor_LINK_s.png");
    row("track/PHASE.png", "track/PHASE_disable.png");
    row("track/EQ.png", "track/EQ_disable.png");
    row("track/COMP.png", "track/COMP_disable.png");
    row("track/SOLO.png", "track/MUTE.png");
    row("track/EQ.png", "track/COMP.png");
    row("track/LINK_0.png", "track/LINK_1.png");
    row("track/LCF_off.png", "track/LCF_on.png");
    row("track/Feder.png", "track/Feder_master.png");
    row("track/PAN.png", "track/PAN_c.png");
    row("track/GR_passive.png", "track/GR_available.png");
    row("track/GR_passive.png", "track/GR_active.png");
    row("track/GR_available.png", "track/GR_active.png");
    row("track/select/Analog1_0.png", "track/select/Analog1_1.png");
    row("track/select/Analog1_0.png", "track/select/Analog16_0.png");
    row("track/select/Analog11_1.png", "track/select/Analog12_1.png");
    row("track/select_LINK/Analog1-2_LINK_0.png", "track/select_LINK/Analog1-2_LINK_1.png");
    row("track/select_LINK/Analog1-2_LINK_0.png", "track/select_LINK/Analog15-16_LINK_0.png");
    row("Tessor_back-mixer_s.png", "Tessor_back-interface.png");
    row("Tessor_back-interface.png", "Tessor_output_interface.png");
}

void TestResources::mustDiffer()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    const QImage ia = img(a), ib = img(b);
    QVERIFY(!ia.isNull() && !ib.isNull());
    QVERIFY2(ia != ib, qPrintable(a + " and " + b + " are the same picture"));
}

void TestResources::knobFramesAllDistinct()
{
    // 21 pointer positions: any two equal frames would make the knob stall.
    QVector<QImage> frames;
    for (const QString &f : knobFrames())
        frames.append(img("track/knob_s/knob-s_" + f + ".png"));
    for (int i = 0; i < frames.size(); ++i)
        for (int j = i + 1; j < frames.size(); ++j)
            QVERIFY2(frames[i] != frames[j], qPrintable(QString("frames %1 and %2").arg(i).arg(j)));
    // Frame k points (k - 10) x 15 degrees clockwise from straight up: find
    // the pointer's direction from the centroid of its orange pixels.
    for (int k = 0; k < frames.size(); ++k) {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                const QRgb c = frames[k].pixel(x, y);
                if (qAlpha(c) > 200 && qRed(c) > 170 && qRed(c) - qBlue(c) > 120) {
                    sx += x + 0.5 - 9;
                    sy += y + 0.5 - 9;
                    ++n;
                }
            }
        QVERIFY2(n > 0, qPrintable(QString("frame %1 has no pointer").arg(k)));
        const double deg = qRadiansToDegrees(std::atan2(sx / n, -sy / n));
        QVERIFY2(std::abs(deg - (k - 10) * 15.0) < 7.0, qPrintable(QString("frame %1 points at %2").arg(k).arg(deg)));
    }
}

void TestResources::opaqueWhereThePageShowsThrough_data()
{
    QTest::addColumn<QString>("path");
    // These widgets have no style sheet of their own and draw the page's
    // background from its top-left corner under their picture.
    QTest::newRow("mode banner") << "track/mode/mode_audio-interface.png";
    QTest::newRow("low-cut off") << "track/LCF_off.png";
    QTest::newRow("low-cut on") << "track/LCF_on.png";
}

void TestResources::opaqueWhereThePageShowsThrough()
{
    QFETCH(QString, path);
    QVERIFY(fullyOpaque(img(path)));
}

void TestResources::arrowsStartOnTheirSourceLine()
{
    // Arrow labels end at x 672 and lay their pictures out right-aligned;
    // each arrow's junction dot must sit on its source's line in the page.
    const QImage page = img("Tessor_output_interface.png");
    const QRgb body = page.pixel(1000, 450);
    int prevWidth = 1000;
    for (const ArrowItem &a : kArrows) {
        const QImage arrow = img(QString("arow_Tessor/arrow_Tessor_%1.png").arg(a.code));
        QVERIFY(arrow.width() < prevWidth);
        prevWidth = arrow.width();
        const int start = 673 - arrow.width();
        // The picture's wire starts with an opaque dot six columns in.
        QCOMPARE(qAlpha(arrow.pixel(6, 5)), 255);
        QCOMPARE(qAlpha(arrow.pixel(0, 5)), 0);
        const int lineX = start + 6;
        // Between the last LINE OUT row and the playback lines every source line runs vertically.
        for (int y = 380; y < 420; y += 13) {
            QVERIFY2(page.pixel(lineX, y) != body, qPrintable(QString("%1: no line at x %2").arg(a.code).arg(lineX)));
            QCOMPARE(page.pixel(lineX - 3, y), body);
            QCOMPARE(page.pixel(lineX + 3, y), body);
        }
    }
    // The two groups: stereo bus at 349 and 375, computer lines from 435 in steps of 26.
    QCOMPARE(673 - 330 + 6, 349);
    QCOMPARE(673 - 62 + 6, 617);
}

void TestResources::selectorFieldsAreBlack()
{
    const QImage page = img("Tessor_output_interface.png");
    for (int n = 0; n < 8; ++n) {
        const QRect f(748, 166 + 25 * n, 94, 15);
        for (const QPoint &pt : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight(), f.center()})
            QCOMPARE(page.pixel(pt), qRgb(0, 0, 0));
        // ...and framed, so the field reads as a box.
        QVERIFY(page.pixel(f.left() - 1, f.center().y()) != qRgb(0, 0, 0));
    }
}

void TestResources::sendCornerDiffersOnlyByJunctions()
{
    // Shown over the background's corner while the send is off: the same
    // drawing without the junction marks on the stereo bus lines.
    const QImage corner = img("ComputerOut_OFF.png");
    const QImage page = img("Tessor_output_interface.png").copy(0, 419, 400, 80);
    QRect changed;
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
            if (corner.pixel(x, y) != page.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isNull());
    QVERIFY2(changed.left() >= 340 && changed.right() <= 385, qPrintable(QString::number(changed.left())));
}

void TestResources::nameBoxesReadableWithDarkText()
{
    // The name fields draw their text in the default (dark) colour over the page.
    const QImage page = img("Tessor_back-mixer_s.png");
    const int xs[16] = {8, 68, 127, 186, 245, 304, 363, 422, 480, 540, 599, 658, 717, 776, 835, 894};
    for (int x : xs)
        for (const QPoint &pt : {QPoint(x + 2, 479), QPoint(x + 29, 485), QPoint(x + 55, 490)})
            QVERIFY2(luminance(page.pixel(pt)) > 150, qPrintable(QString("x %1").arg(pt.x())));
}

void TestResources::editorFieldsUnderDisplays_data()
{
    // The form's orange value displays and the two graphs over the Mixer page.
    QTest::addColumn<QRect>("r");
    const struct { const char *name; int x, y, w, h; } d[] = {
        {"HighGainDisp", 256, 59, 29, 11},   {"HighMidGainDisp", 256, 85, 29, 11},
        {"LowMidGainDisp", 256, 111, 29, 11}, {"LowGainDisp", 256, 137, 29, 11},
        {"HighFreqDisp", 336, 59, 30, 11},   {"HighMidFreqDisp", 336, 85, 30, 11},
        {"LowMidFreqDisp", 336, 111, 30, 11}, {"LowFreqDisp", 336, 138, 30, 11},
        {"HighMidQDisp", 416, 85, 30, 11},   {"LowMidQDisp", 416, 111, 30, 11},
        {"ThresholdDisp", 643, 70, 30, 11},  {"RatioDisp", 718, 70, 35, 11},
        {"GainDisp", 804, 70, 30, 11},       {"AttackDisp", 643, 123, 30, 11},
        {"ReleaseDisp", 720, 123, 30, 11},   {"Equalizer", 28, 67, 136, 77},
        {"Compressor", 484, 69, 63, 69},     {"GRMeter", 574, 73, 5, 63},
    };
    for (const auto &i : d)
        QTest::newRow(i.name) << QRect(i.x, i.y, i.w, i.h);
}

void TestResources::editorFieldsUnderDisplays()
{
    QFETCH(QRect, r);
    const QImage page = img("Tessor_back-mixer_s.png");
    // Dark all over (no caption under the value), framed just outside.
    int darkest = 255, brightest = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int l = luminance(page.pixel(x, y));
            darkest = qMin(darkest, l);
            brightest = qMax(brightest, l);
        }
    QVERIFY2(darkest < 16, qPrintable(QString::number(darkest)));
    // Graphs carry a faint grid; value fields are plain.
    QVERIFY2(brightest < (r.height() > 20 ? 90 : 16), qPrintable(QString::number(brightest)));
    const QRgb inside = page.pixel(r.center());
    QVERIFY(page.pixel(r.right() + 1, r.center().y()) != inside);
    QVERIFY(page.pixel(r.center().x(), r.bottom() + 1) != inside);
}

void TestResources::pageHeadTabsUnderSwitchButtons()
{
    // The invisible 130x30 page buttons lie over painted tabs; the own
    // page's tab is drawn raised, so it differs between the pages.
    const QImage pages[3] = {img("Tessor_back-mixer_s.png"), img("Tessor_back-interface.png"),
                             img("Tessor_output_interface.png")};
    const int tabX[3] = {33, 180, 322};
    for (int pg = 0; pg < 3; ++pg) {
        const QRgb gap = pages[pg].pixel(171, 15);
        for (int t = 0; t < 3; ++t) {
            bool caption = false;
            for (int x = tabX[t] + 10; x < tabX[t] + 120 && !caption; ++x)
                caption = luminance(pages[pg].pixel(x, 16)) > 110;
            QVERIFY2(caption, qPrintable(QString("page %1 tab %2 has no caption").arg(pg).arg(t)));
            QVERIFY(pages[pg].pixel(tabX[t] + 5, 15) != gap);
        }
    }
    for (int t = 0; t < 3; ++t) {
        const QRect tab(tabX[t], 0, 130, 30);
        const QImage own = pages[t].copy(tab);
        QVERIFY(own != pages[(t + 1) % 3].copy(tab));
        QVERIFY(own != pages[(t + 2) % 3].copy(tab));
    }
    // The two pages that do not own a tab draw it alike.
    QCOMPARE(pages[1].copy(33, 0, 130, 30), pages[2].copy(33, 0, 130, 30));
}

void TestResources::meterBarReadsBottomUp()
{
    // The bar label shows the picture's lowest rows: its 1-pixel rest form
    // (level 0) must show nothing lit, full scale must end in red.
    const QImage m = img("track/Meter.png");
    QVERIFY(luminance(m.pixel(2, 106)) < 30);
    bool lit = false;
    for (int r = 0; r < 4; ++r) {
        const QRgb c = m.pixel(2, r);
        lit |= qRed(c) > 200 && qGreen(c) < 120;
    }
    QVERIFY2(lit, "no red at the top of the meter");
    for (int r = 60; r < 64; ++r)
        if (luminance(m.pixel(2, r)) > 60)
            QVERIFY(qGreen(m.pixel(2, r)) > qRed(m.pixel(2, r)));
    // Every 2-row step of the bar (the meter moves by 2 rows) adds one lit row.
    for (int dot = 0; dot < 104; dot += 2) {
        const int a = luminance(m.pixel(2, dot)), b = luminance(m.pixel(2, dot + 1));
        QVERIFY2(qMax(a, b) > 60, qPrintable(QString("rows %1-%2 dark").arg(dot).arg(dot + 1)));
    }
    const QImage peak = img("track/Peak.png");
    QVERIFY(qRed(peak.pixel(3, 2)) > 200 && qGreen(peak.pixel(3, 2)) < 120);
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"
