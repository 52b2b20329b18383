#include "desktoplook.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>
#include <QStyledItemDelegate>

namespace {

// Extra height of each entry of an open selector list: the plain painter
// fits the 10-pixel text with no air above or below it.
constexpr int kListRowPadding = 4;

// Lays each entry out as wide as its text, with no column kept free for a
// check mark; the current entry is already shown by the selection colour.
class ListItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, kListRowPadding);
    }
};

// Draws the radio and check indicators in the button's own text colour, so
// they show on any page background whatever the style sheet did to the
// palette's fill and frame colours. Everything else is the base style's.
class IndicatorStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorRadioButton || element == PE_IndicatorCheckBox)
            drawIndicator(element == PE_IndicatorRadioButton, option, painter);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static void drawIndicator(bool round, const QStyleOption *option, QPainter *painter)
    {
        const QPalette::ColorGroup group =
            (option->state & State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        QColor ink = option->palette.color(group, QPalette::WindowText);
        ink.setAlpha(255);
        if (!(option->state & State_Enabled))
            ink.setAlpha(128);
        const bool focused = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
        const QColor ring = focused ? option->palette.color(group, QPalette::Highlight) : ink;

        // A square, half-pixel aligned so the 1-pixel outline stays sharp.
        const int side = qMin(option->rect.width(), option->rect.height()) - 1;
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(option->rect).center());
        box.moveTopLeft(QPointF(qFloor(box.left()) + 0.5, qFloor(box.top()) + 0.5));

        QColor fill = ink;
        fill.setAlpha((option->state & State_Sunken) ? 96 : 40);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(ring, 1.0));
        painter->setBrush(fill);
        if (round)
            painter->drawEllipse(box);
        else
            painter->drawRoundedRect(box, 2.0, 2.0);

        if (option->state & State_On) {
            if (round) {
                const qreal r = side * 0.22;
                painter->setPen(Qt::NoPen);
                painter->setBrush(ink);
                painter->drawEllipse(box.center(), r, r);
            } else {
                QPainterPath tick;
                tick.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
                tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
                tick.lineTo(box.left() + side * 0.78, box.top() + side * 0.28);
                painter->setPen(QPen(ink, qMax(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            }
        } else if (option->state & State_NoChange) {
            painter->setPen(QPen(ink, qMax(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                              QPointF(box.right() - side * 0.25, box.center().y()));
        }
        painter->restore();
    }
};

} // namespace

void installDesktopLook(QWidget *window)
{
    // The combo box keeps a delegate it did not make across style changes.
    for (QComboBox *box : window->findChildren<QComboBox *>())
        box->setItemDelegate(new ListItemDelegate(box->view()));

    // One style for all the window's indicators; the window owns it and,
    // having made it after every widget of the form, deletes it after them.
    auto *indicators = new IndicatorStyle;
    indicators->setParent(window);
    for (QRadioButton *button : window->findChildren<QRadioButton *>())
        button->setStyle(indicators);
    for (QCheckBox *button : window->findChildren<QCheckBox *>())
        button->setStyle(indicators);
}
