// mox-images: draws every picture of the panel's resource tree from
// layout.json and writes them, with resources.qrc, into the Resource folder.
//
//   cmake -S tools/images -B build-images && cmake --build build-images
//   build-images/mox-images Resource/ [--preview DIR] [--icons DIR]
//
// --icons DIR writes the program icon of the desktop menu at the icon theme's
// sizes, DIR/<n>x<n>/apps/mox-tessor-panel.png (packaging/icons, installed
// into the hicolor theme).
#include "paint.h"
#include "pictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>
#include <functional>
#include <iterator>

#ifndef MOX_IMAGES_LAYOUT
// Fallback when the build defines no path: a relative name, so it is looked up in the working
// directory. The --layout option overrides either.
#define MOX_IMAGES_LAYOUT "layout.json"
#endif

namespace {

// How encode() stores the pixels: RGB drops the alpha channel, RGBA keeps it, and KeyedRGB has no
// alpha channel but names one colour as transparent.
enum class Kind { RGB, RGBA, KeyedRGB };

// One picture to write. Nothing is painted when the entry is made; main() calls draw later, so
// whatever draw refers to must still exist then.
struct Entry {
    QString path; // relative to the Resource folder
    Kind kind;
    std::function<QImage()> draw;
};

// The checksum PNG demands for its chunks: the reflected CRC-32 with polynomial 0xedb88320, one
// table lookup per byte. The table is filled on the first call. The usual test text "123456789"
// gives 0xcbf43926.
quint32 crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // The standard starts with all bits set and inverts the result; without both steps, readers
    // would reject the chunks.
    quint32 c = 0xffffffffu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Appends one PNG chunk: big-endian length, four-letter type, body, checksum. The length counts
// the body alone, while the checksum covers type and body. An empty IEND is thus 12 bytes long
// with a length of 0. The type must have four characters, as four are read.
void chunk(QByteArray &out, const char *type, const QByteArray &body)
{
    char len[4];
    qToBigEndian<quint32>(quint32(body.size()), len);
    out.append(len, 4);
    QByteArray typed = QByteArray(type, 4) + body;
    out.append(typed);
    char crc[4];
    qToBigEndian<quint32>(crc32(typed), crc);
    out.append(crc, 4);
}

// An RGB PNG whose tRNS colour key makes every pixel of that colour
// transparent. Qt's writer cannot write a colour key, so the file is built here.
QByteArray keyedPng(const QImage &img, QRgb key)
{
    // The length is passed explicitly, so exactly the eight signature bytes go in, without the
    // terminating zero.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // The last three of the 13 header bytes stay zero: deflate compression, the standard filter
    // set and no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(quint32(img.width()), ihdr.data());
    qToBigEndian<quint32>(quint32(img.height()), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // colour type RGB
    chunk(out, "IHDR", ihdr);
    // For RGB pictures the key is three 16-bit samples, even at 8 bits per channel. Magenta (255,
    // 0, 255) becomes 00 ff 00 00 00 ff.
    QByteArray trns(6, '\0');
    qToBigEndian<quint16>(quint16(qRed(key)), trns.data());
    qToBigEndian<quint16>(quint16(qGreen(key)), trns.data() + 2);
    qToBigEndian<quint16>(quint16(qBlue(key)), trns.data() + 4);
    chunk(out, "tRNS", trns);
    // Unfiltered scan lines, each one filter byte and three bytes per pixel: a 100 x 100 picture
    // gives 100 * 301 = 30100 bytes. After compression and removal of Qt's four-byte prefix, what
    // is left is the zlib stream IDAT requires.
    QByteArray raw;
    for (int y = 0; y < img.height(); ++y) {
        raw.append('\0'); // filter: none
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            raw.append(char(qRed(c)));
            raw.append(char(qGreen(c)));
            raw.append(char(qBlue(c)));
        }
    }
    chunk(out, "IDAT", qCompress(raw, 9).mid(4)); // qCompress prefixes the length
    chunk(out, "IEND", QByteArray());
    return out;
}

// Writes a file whole or not at all. The data goes to a temporary file that replaces the old one
// on commit(), and a failed write makes commit() return false, so the result of write() need not
// be tested.
bool writeFile(const QString &file, const QByteArray &data)
{
    // QSaveFile does not create folders, and names such as track/select/Analog1_0.png need theirs
    // first. If mkpath fails, the open below fails too.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return f.commit();
}

QByteArray encode(const QImage &drawn, Kind kind)
{
    // The top-left pixel supplies the key, so a keyed picture must have its transparent colour in
    // that corner.
    if (kind == Kind::KeyedRGB)
        return keyedPng(drawn.convertToFormat(QImage::Format_RGB32), drawn.pixel(0, 0));
    // The image format decides what Qt writes: from RGB32 it makes a PNG without an alpha channel,
    // from ARGB32 one with it.
    QImage img = drawn.convertToFormat(kind == Kind::RGB ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return data;
}

// Lists the pictures in the order in which they are written and named in resources.qrc. Several
// draw functions refer to L itself, not to a copy, so the caller's object must outlive the
// returned list.
QList<Entry> manifest(const QJsonObject &L)
{
    QList<Entry> e;
    auto add = [&](const QString &path, Kind kind, std::function<QImage()> draw) { e.append({path, kind, draw}); };

    add("Tessor_back-mixer_s.png", Kind::RGB, [&] { return mixerPage(L); });
    add("Tessor_back-interface.png", Kind::RGB, [&] { return interfacePage(L); });
    add("Tessor_output_interface.png", Kind::RGB, [&] { return outputPage(L, true); });
    // A piece cut out of the output page drawn without junction dots. Since it comes from the same
    // drawing code as the full page, it fits over it pixel for pixel.
    add("ComputerOut_OFF.png", Kind::RGB, [&] {
        return outputPage(L, false).copy(rectOf(node(L, "output.sendCorner")));
    });
    // Magenta key: every pixel of trans.png is this colour, so all of it is transparent.
    add("trans.png", Kind::KeyedRGB, [] { return newRGB(100, 100, QColor(255, 0, 255)); });
    add("Rear.png", Kind::RGBA, [&] { return rearPanel(L); });
    add("icon/icon_32x32.png", Kind::RGBA, [] { return appIcon(32); });

    add("track/Tessor_track.png", Kind::RGBA, [&] { return stripPlate(L, Plate::Single, false); });
    add("track/Tessor_1-16_s.png", Kind::RGBA, [&] { return stripPlate(L, Plate::Single, true); });
    add("track/Tessor_LINK.png", Kind::RGBA, [&] { return stripPlate(L, Plate::Linked, false); });
    add("track/Tessor_LINK_s.png", Kind::RGBA, [&] { return stripPlate(L, Plate::Linked, true); });
    add("track/Tessor_master.png", Kind::RGB, [&] { return stripPlate(L, Plate::Master, false); });

    const struct { const char *file; const char *caption; QColor lit; bool disable; } faces[] = {
        {"PHASE", "PHASE", pal::violet, true}, {"EQ", "EQ", pal::cyan, true},
        {"COMP", "COMP", pal::cyan, true},     {"SOLO", "SOLO", pal::yellow, false},
        {"MUTE", "MUTE", pal::red, false},
    };
    for (const auto &f : faces) {
        // Caption and colour are copied into the draw functions, because the faces table is gone
        // by the time they run.
        const QString cap = f.caption;
        const QColor lit = f.lit;
        add(QString("track/%1.png").arg(f.file), Kind::RGBA, [cap, lit] { return buttonFace(cap, false, lit); });
        // PHASE, EQ and COMP get a second, disabled picture; SOLO and MUTE do not, which makes
        // eight files from five rows.
        if (f.disable)
            add(QString("track/%1_disable.png").arg(f.file), Kind::RGBA,
                [cap, lit] { return buttonFace(cap, true, lit); });
    }
    add("track/LINK_0.png", Kind::RGBA, [] { return linkFace(false); });
    add("track/LINK_1.png", Kind::RGBA, [] { return linkFace(true); });
    add("track/LCF_off.png", Kind::RGBA, [] { return lowCutFace(false); });
    add("track/LCF_on.png", Kind::RGBA, [] { return lowCutFace(true); });
    add("track/Feder.png", Kind::RGBA, [] { return faderCap(false); });
    add("track/Feder_master.png", Kind::RGBA, [] { return faderCap(true); });
    add("track/PAN.png", Kind::RGBA, [] { return panKnob(true); });
    add("track/PAN_c.png", Kind::RGBA, [] { return panKnob(false); });
    add("track/Meter.png", Kind::RGBA, [] { return meterBar(); });
    add("track/Peak.png", Kind::RGB, [] { return peakLamp(); });
    // The gain-reduction bar takes the compressor graph's colour of each state.
    add("track/GR_passive.png", Kind::RGB, [] { return grBar(QColor(80, 80, 80)); });
    add("track/GR_available.png", Kind::RGB, [] { return grBar(pal::cyan); });
    add("track/GR_active.png", Kind::RGB, [] { return grBar(QColor(160, 160, 160)); });
    add("track/mode/mode_audio-interface.png", Kind::RGBA, [] { return modeBanner(); });

    const QJsonArray frames = L.value("knobFrames").toArray();
    // The file name comes from the layout's list, but the picture is chosen by the position in it,
    // so reordering knobFrames changes which frame a name shows.
    for (int k = 0; k < frames.size(); ++k)
        add(QString("track/knob_s/knob-s_%1.png").arg(frames[k].toString()), Kind::RGBA, [k] { return knobFrame(k); });

    for (int n = 1; n <= 16; ++n)
        for (int s = 0; s <= 1; ++s)
            add(QString("track/select/Analog%1_%2.png").arg(n).arg(s), Kind::RGBA,
                [n, s] { return selectFace(QString("ANALOG %1").arg(n), 50, s == 1); });
    // Pairs start at odd channels, from 1-2 to 15-16, with two states each. For n = 3 and s = 1
    // the file is Analog3-4_LINK_1.png with the caption ANALOG 3-4.
    for (int n = 1; n <= 15; n += 2)
        for (int s = 0; s <= 1; ++s)
            add(QString("track/select_LINK/Analog%1-%2_LINK_%3.png").arg(n).arg(n + 1).arg(s), Kind::RGBA,
                [n, s] { return selectFace(QString("ANALOG %1-%2").arg(n).arg(n + 1), 84, s == 1); });

    for (const QJsonValue &v : L.value("arrows").toArray()) {
        const QJsonObject a = v.toObject();
        const int w = num(a, "width");
        // The width is copied since it belongs to this pass of the loop; the layout outlives it
        // and is held by reference.
        add("arow_Tessor/" + a.value("file").toString(), Kind::RGBA, [&L, w] { return arrow(L, w); });
    }

    add("update/Download_250x100.png", Kind::RGBA, [] { return downloadBackground(); });
    add("update/info_570x160_icon.png", Kind::RGBA, [] { return infoBackground(); });
    return e;
}

// The desktop entry names its icon by this name; the install takes every
// size found under packaging/icons.
const char *const kDesktopIconName = "mox-tessor-panel";
const int kDesktopIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Draws the icon afresh at each size instead of scaling one picture. Both %1 marks take the size,
// so 48 gives 48x48/apps/mox-tessor-panel.png. The first failure ends the run and leaves the sizes
// already written.
bool writeDesktopIcons(const QString &dir)
{
    for (int size : kDesktopIconSizes) {
        const QString path = QString("%1x%1/apps/%2.png").arg(size).arg(kDesktopIconName);
        if (!writeFile(QDir(dir).filePath(path), encode(appIcon(size), Kind::RGBA))) {
            std::fprintf(stderr, "mox-images: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    std::printf("mox-images: %d icon sizes written to %s\n", int(std::size(kDesktopIconSizes)), qPrintable(dir));
    return true;
}

const char *const kUsage = "usage: mox-images RESOURCE_DIR [--layout FILE] [--preview DIR] [--icons DIR]\n";

// Builds the Qt resource list. Its paths are relative to the list's own folder, so it must lie
// beside the pictures; track/EQ.png is then reached as :/Resource/track/EQ.png.
QByteArray qrc(const QList<Entry> &entries)
{
    QByteArray out;
    QTextStream s(&out);
    s << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
      << "<!-- Written by tools/images (mox-images); edit the generator, not this file. -->\n"
      << "<qresource prefix=\"/Resource\">\n";
    for (const Entry &e : entries)
        s << "    <file>" << e.path << "</file>\n";
    s << "</qresource>\n</RCC>\n";
    // QTextStream buffers its text, so it has to be flushed before the array is returned.
    s.flush();
    return out;
}

} // namespace

// Defined in preview.cpp.
QImage previewPage(const QJsonObject &layout, const QString &resourceDir, int page);

int main(int argc, char **argv)
{
    // Has to happen before the application object is made, which picks its platform plugin then.
    // The offscreen plugin lets the tool run without a display; a value set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString layoutPath = QStringLiteral(MOX_IMAGES_LAYOUT);
    QString previewDir;
    QString iconDir;
    QString outDir;
    // An option takes the argument after it. An option at the very end without a value, an unknown
    // one or a second plain argument lands in the last branch and ends with the usage text and
    // code 2.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--layout" && i + 1 < args.size())
            layoutPath = args[++i];
        else if (args[i] == "--preview" && i + 1 < args.size())
            previewDir = args[++i];
        else if (args[i] == "--icons" && i + 1 < args.size())
            iconDir = args[++i];
        else if (outDir.isEmpty() && !args[i].startsWith("--"))
            outDir = args[i];
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (outDir.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QFile lf(layoutPath);
    if (!lf.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mox-images: cannot read %s\n", qPrintable(layoutPath));
        return 1;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(lf.readAll(), &err);
    // Refuses unreadable JSON and also a valid document whose top level is an array.
    if (!doc.isObject()) {
        std::fprintf(stderr, "mox-images: %s: %s\n", qPrintable(layoutPath), qPrintable(err.errorString()));
        return 1;
    }
    const QJsonObject L = doc.object();

    const QList<Entry> entries = manifest(L);
    for (const Entry &e : entries) {
        if (!writeFile(QDir(outDir).filePath(e.path), encode(e.draw(), e.kind))) {
            std::fprintf(stderr, "mox-images: cannot write %s\n", qPrintable(e.path));
            return 1;
        }
    }
    // Written after the pictures, so when one of them fails the earlier list stays in place.
    if (!writeFile(QDir(outDir).filePath("resources.qrc"), qrc(entries))) {
        std::fprintf(stderr, "mox-images: cannot write resources.qrc\n");
        return 1;
    }
    std::printf("mox-images: %d pictures written to %s\n", int(entries.size()), qPrintable(outDir));

    if (!iconDir.isEmpty() && !writeDesktopIcons(iconDir))
        return 1;

    // The previews come last because previewPage is handed the Resource folder that was filled
    // above.
    if (!previewDir.isEmpty()) {
        const char *names[] = {"preview-mixer.png", "preview-interface.png", "preview-output.png"};
        for (int page = 0; page < 3; ++page) {
            QDir().mkpath(previewDir);
            const QString file = QDir(previewDir).filePath(names[page]);
            // save() also returns false for a null image, so a page that could not be made is
            // reported here as well.
            if (!previewPage(L, outDir, page).save(file, "PNG")) {
                std::fprintf(stderr, "mox-images: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        std::printf("mox-images: previews written to %s\n", qPrintable(previewDir));
    }
    return 0;
}
