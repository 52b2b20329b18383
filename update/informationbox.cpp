#include "informationbox.h"

#include <QPainter>
#include <QPixmap>

InformationBox::InformationBox(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    textMessage->setStyleSheet(QStringLiteral("color: white; font: 12pt"));
}

void InformationBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/Resource/update/info_570x160_icon.png")));
}
