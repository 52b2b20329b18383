#include "informationbox.h"

#include <QDesktopServices>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>

namespace {

// The messages come from the network: their text loads nothing at all. No
// picture, style sheet or background is read, neither from this computer
// (a path like /dev/zero would hold the window) nor from any server.
class ResourceFreeDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        // A picture must come back as something, or the layout reads the
        // named file itself; an empty transparent one draws nothing.
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QString();
    }
};

// A link leaves the box only for an https address, in the user's browser.
void openLink(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace

InformationBox::InformationBox(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    textMessage->setStyleSheet(QStringLiteral("color: white; font: 12pt"));
    textMessage->setDocument(new ResourceFreeDocument(textMessage));
    // The browser itself never follows a link: it would show a local file in the box.
    textMessage->setOpenLinks(false);
    textMessage->setOpenExternalLinks(false);
    connect(textMessage, &QTextBrowser::anchorClicked, this, &openLink);
}

void InformationBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/Resource/update/info_570x160_icon.png")));
}
