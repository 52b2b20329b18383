// Form of the update information box: a fixed 570 x 160 box with a message
// area and, at the bottom, the two buttons and the do-not-show-again box.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QWidget>

// Builds and labels the child widgets of a window the caller passes in; it is no widget itself.
// setupUi creates the children, keeps pointers to them in the public fields and ends by calling
// retranslateUi for the visible texts. The fields hold nothing usable before setupUi has run, so
// it comes before any other use. Qt's parent and layout ownership deletes the children, not this
// class.
class Ui_InformationBox
{
public:
    QWidget *horizontalLayoutWidget;
    QHBoxLayout *horizontalLayout;
    QSpacerItem *horizontalSpacer;
    QPushButton *okButton;
    QPushButton *noButton;
    QCheckBox *dontShowCheckBox;
    QTextBrowser *textMessage;

    void setupUi(QWidget *InformationBox)
    {
        if (InformationBox->objectName().isEmpty())
            InformationBox->setObjectName(QString::fromUtf8("InformationBox"));
        InformationBox->setEnabled(true);
        InformationBox->resize(570, 160);
        QSizePolicy sizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        sizePolicy.setHorizontalStretch(0);
        sizePolicy.setVerticalStretch(0);
        sizePolicy.setHeightForWidth(InformationBox->sizePolicy().hasHeightForWidth());
        InformationBox->setSizePolicy(sizePolicy);
        // Equal minimum and maximum sizes pin the window; resize alone would only give it a
        // starting size.
        InformationBox->setMinimumSize(QSize(570, 160));
        InformationBox->setMaximumSize(QSize(570, 160));
        InformationBox->setStyleSheet(QString());

        horizontalLayoutWidget = new QWidget(InformationBox);
        horizontalLayoutWidget->setObjectName(QString::fromUtf8("horizontalLayoutWidget"));
        // The strip covers y 120 to 151. The message area starts at y 15 and is 105 high, so it
        // ends at 120 where the strip begins: change one and the other must follow.
        horizontalLayoutWidget->setGeometry(QRect(10, 120, 551, 31));
        horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        // The expanding spacer takes up the spare width, which pushes the buttons and the check
        // box to the right end.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);

        okButton = new QPushButton(horizontalLayoutWidget);
        okButton->setObjectName(QString::fromUtf8("okButton"));
        okButton->setEnabled(true);
        // 16777215 is Qt's upper bound for a widget's size, so only the height is really limited
        // here.
        okButton->setMaximumSize(QSize(16777215, 22));
        okButton->setAutoFillBackground(false);
        okButton->setStyleSheet(QString::fromUtf8("background-image: url(:/Resource/trans.png);"));
        horizontalLayout->addWidget(okButton);

        noButton = new QPushButton(horizontalLayoutWidget);
        noButton->setObjectName(QString::fromUtf8("noButton"));
        noButton->setMaximumSize(QSize(16777215, 22));
        noButton->setStyleSheet(QString::fromUtf8("background-image: url(:/Resource/trans.png);"));
        horizontalLayout->addWidget(noButton);

        dontShowCheckBox = new QCheckBox(horizontalLayoutWidget);
        dontShowCheckBox->setObjectName(QString::fromUtf8("dontShowCheckBox"));
        dontShowCheckBox->setEnabled(true);
        dontShowCheckBox->setChecked(false);
        dontShowCheckBox->setStyleSheet(QString::fromUtf8("color: rgb(255, 255, 255);\n"
                                                          "background-image: url(:/Resource/trans.png);"));
        horizontalLayout->addWidget(dontShowCheckBox);

        textMessage = new QTextBrowser(InformationBox);
        textMessage->setObjectName(QString::fromUtf8("textMessage"));
        textMessage->setGeometry(QRect(90, 15, 461, 105));
        // The fixed policy is reused with this widget's own height-for-width flag. No layout
        // manages the message area, so its geometry alone places it.
        sizePolicy.setHeightForWidth(textMessage->sizePolicy().hasHeightForWidth());
        textMessage->setSizePolicy(sizePolicy);
        QPalette palette;
        // Alpha 0 makes the text area's base colour transparent, so the window's own painting
        // shows behind the message. Only the disabled state gets an opaque grey.
        QBrush clear(QColor(255, 255, 255, 0));
        clear.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Base, clear);
        palette.setBrush(QPalette::Inactive, QPalette::Base, clear);
        QBrush disabled(QColor(240, 240, 240, 255));
        disabled.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Disabled, QPalette::Base, disabled);
        textMessage->setPalette(palette);
        textMessage->setFrameShape(QFrame::NoFrame);
        // With both bars off, a message taller than 105 pixels gives no sign that there is more,
        // so texts must be kept short.
        textMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        textMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        textMessage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                             | Qt::LinksAccessibleByKeyboard);

        // Has to follow the creation of the buttons and the check box, whose pointers it uses.
        retranslateUi(InformationBox);
        // Matches slots called on_<object>_<signal> by object name, so it needs the names set
        // above.
        QMetaObject::connectSlotsByName(InformationBox);
    }

    // Can run again after a language change without rebuilding anything, but it overwrites button
    // texts set since. The message text is left alone.
    void retranslateUi(QWidget *InformationBox)
    {
        InformationBox->setWindowTitle(QCoreApplication::translate("InformationBox", "Form", nullptr));
        okButton->setText(QCoreApplication::translate("InformationBox", "Update now", nullptr));
        noButton->setText(QCoreApplication::translate("InformationBox", "Update later", nullptr));
        dontShowCheckBox->setText(
            QCoreApplication::translate("InformationBox", "Do not show the same message again", nullptr));
    }
};

namespace Ui {
class InformationBox : public Ui_InformationBox
{
};
} // namespace Ui
