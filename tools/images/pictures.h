// Every picture of the resource tree, drawn from the layout table.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>

enum class Plate { Single, Linked, Master };

// Strip parts.
QImage stripPlate(const QJsonObject &layout, Plate kind, bool selected);
QImage buttonFace(const QString &caption, bool disabled, const QColor &lit);
QImage linkFace(bool linked);
QImage selectFace(const QString &caption, int w, bool checked);
QImage lowCutFace(bool on);
QImage faderCap(bool master);
QImage panKnob(bool centred);
QImage meterBar();
QImage peakLamp();
QImage grBar(const QColor &c);
QImage knobFrame(int frame);
QImage modeBanner();
QImage arrow(const QJsonObject &layout, int width);
QImage appIcon(int size);

// Pages and large pictures.
QImage mixerPage(const QJsonObject &layout);
QImage interfacePage(const QJsonObject &layout);
QImage outputPage(const QJsonObject &layout, bool junctions);
QImage rearPanel(const QJsonObject &layout);
QImage downloadBackground();
QImage infoBackground();

// Common page head; active is the index of the page's own tab.
class QPainter;
void drawHead(QPainter &p, const QJsonObject &layout, int active, bool modeText);
void drawModeText(QPainter &p, const QRect &box);
