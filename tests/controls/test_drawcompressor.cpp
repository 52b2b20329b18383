// Compressor curve: colour state reported on every paint, and the shape the
// threshold and ratio steps select.
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include "channelcontrol.h"
#include "datamanager.h"
#include "drawcompressor.h"

// Paints the compressor curve into an image and judges it by single pixels and by the status
// signal sent while painting. The input is static state in ChannelControl and DrawCompressor, so a
// case sets the statics first, then hands a widget to render(). Qt Test runs init() before every
// data row, which stops one row's selection or record from reaching the next. The shape cases rely
// on this too: with "none" selected, the curve is drawn in kColorNone.
DataManager dm;

class TestDrawCompressor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void colourState_data();
    void colourState();
    void shape_data();
    void shape();
    void strayStepsStayInTable();

private:
    QImage render(DrawCompressor &comp);
};

void TestDrawCompressor::init()
{
    ChannelControl::selectedCh = QStringLiteral("none");
    for (int i = 0; i < 16; ++i)
        ChannelControl::setCompParam(static_cast<unsigned char>(i), CompParameter{});
    DrawCompressor::cThreshold = 0;
    DrawCompressor::cRatio = 0;
}

// The widget is never shown, so grab() is what makes it paint, once per call; the signal counts in
// colourState() rest on that. The black sheet gives points outside the curve a known colour, and
// the fixed size fits the coordinates in the tables.
QImage TestDrawCompressor::render(DrawCompressor &comp)
{
    comp.setStyleSheet(QStringLiteral("background-color: black;"));
    comp.resize(63, 69);
    return comp.grab().toImage();
}

void TestDrawCompressor::colourState_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("compOn");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("status");

    // The record is switched on here, yet kColorNone is expected: having no selection outweighs
    // it.
    QTest::newRow("nothing selected, whatever the records hold")
        << "none" << 0 << true << DrawCompressor::kColorNone << "GR_Passive";
    QTest::newRow("compressor off") << "Track2" << 1 << false << DrawCompressor::kColorInactive
                                    << "GR_Active";
    QTest::newRow("compressor on") << "Track2" << 1 << true << DrawCompressor::kColorActive
                                   << "GR_Available";
    QTest::newRow("pair answers with odd record")
        << "Track7_8" << 6 << true << DrawCompressor::kColorActive << "GR_Available";
}

void TestDrawCompressor::colourState()
{
    QFETCH(QString, selected);
    QFETCH(int, record);
    QFETCH(bool, compOn);
    QFETCH(QColor, colour);
    QFETCH(QString, status);

    CompParameter c{};
    c.compOn = compOn;
    // Channels count from 1 and records from 0, so the Track7_8 row fills record 6 as channel 7.
    c.channel = static_cast<uint8_t>(record + 1);
    ChannelControl::setCompParam(static_cast<unsigned char>(record), c);
    ChannelControl::selectedCh = selected;

    DrawCompressor comp;
    // Must be attached before the first paint, or that signal would be missed.
    QSignalSpy spy(&comp, &DrawCompressor::sig_changeColorComp);
    const QImage first = render(comp);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), status);
    // Deep inside the 1:1 triangle, away from the antialiased edges.
    QCOMPARE(first.pixelColor(50, 60), colour);
    QCOMPARE(first.pixelColor(5, 20), QColor(Qt::black));

    // Reported again on every paint.
    render(comp);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), status);
}

void TestDrawCompressor::shape_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // (0,67) (65,67) (65,end y) (knee): points a few pixels either side of
    // an edge.
    QTest::newRow("1:1 at -32") << 0 << 0 << QPoint(55, 15) << QPoint(40, 20);
    QTest::newRow("0 dB threshold, inf ratio") << 32 << 14 << QPoint(55, 15) << QPoint(40, 20);
    // Under a 1:1 line from (0,67), column 50 would be filled from about row 17 down. Black at
    // (50,42) therefore shows that the edge has gone flat.
    QTest::newRow("-32 inf: flat after the knee") << 0 << 14 << QPoint(50, 50) << QPoint(50, 42);
    QTest::newRow("-16 at 2.0:1") << 16 << 5 << QPoint(60, 16) << QPoint(45, 16);
    QTest::newRow("-16 at 2.0:1, below the knee") << 16 << 5 << QPoint(30, 45) << QPoint(20, 40);
}

void TestDrawCompressor::shape()
{
    QFETCH(int, threshold);
    QFETCH(int, ratio);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);

    DrawCompressor::cThreshold = static_cast<unsigned char>(threshold);
    DrawCompressor::cRatio = static_cast<unsigned char>(ratio);
    DrawCompressor comp;
    const QImage image = render(comp);
    QCOMPARE(image.pixelColor(inside), DrawCompressor::kColorNone);
    QCOMPARE(image.pixelColor(outside), QColor(Qt::black));
}

void TestDrawCompressor::strayStepsStayInTable()
{
    DrawCompressor::cThreshold = 0;
    DrawCompressor::cRatio = 14;
    DrawCompressor comp;
    const QImage expected = render(comp);

    // Steps no knob produces draw as the last row and column.
    DrawCompressor::cThreshold = 32;
    DrawCompressor::cRatio = 200;
    const QImage lastRatio = render(comp);
    DrawCompressor::cThreshold = 32;
    DrawCompressor::cRatio = 0;
    // At threshold 32 the ratio no longer shows, so the stray 200 and step 0 must give identical
    // images.
    QCOMPARE(lastRatio, render(comp));

    DrawCompressor::cThreshold = 255;
    DrawCompressor::cRatio = 14;
    const QImage lastThreshold = render(comp);
    QCOMPARE(lastThreshold, lastRatio);
    // Without this, the comparisons above would also pass if the steps had no effect on the
    // drawing.
    QVERIFY(expected != lastRatio);
}

QTEST_MAIN(TestDrawCompressor)
#include "test_drawcompressor.moc"
