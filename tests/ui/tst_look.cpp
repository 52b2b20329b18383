// How the window looks with Qt's own desktop style, rendered offscreen: the
// selectors' open lists show every entry in full, and every radio button and
// check box shows its indicator, checked or not, on its page's background.
// One real main window for the whole run (the window keeps static state).

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QtTest>

#include "defines.h"
#include "fontsubstitutions.h"
#include "mainwindow.h"
#include "testtiming.h"
#include "ui_mainwindow.h"
#include "updatesettings.h"

namespace {

// A pixel counts as changed when one of its channels moves this far: the
// anti-aliased fringe of a mark may move less, its body moves much more.
constexpr int kChanged = 40;

int changedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) >= kChanged || qAbs(qGreen(p) - qGreen(q)) >= kChanged
                || qAbs(qBlue(p) - qBlue(q)) >= kChanged)
                ++n;
        }
    return n;
}

// Text is white on black (or on the blue selection): its body is light in
// every channel, which neither background is.
bool isInk(QRgb p)
{
    return qMin(qRed(p), qMin(qGreen(p), qBlue(p))) >= 128;
}

} // namespace

class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectorListShowsEveryEntry_data();
    void selectorListShowsEveryEntry();
    void indicatorShowsInBothStates_data();
    void indicatorShowsInBothStates();

private:
    MainWindow *window = nullptr;
};

void TestLook::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    // Start from an empty settings folder but for the update checker's host,
    // a closed local port, so building the window reaches no server.
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
        QDir dir = QFileInfo(s.fileName()).dir();
        QVERIFY(!dir.exists() || dir.removeRecursively());
    }
    storePortSetting("Update", "Host", "127.0.0.1:1");
    // As the program does before it builds the window.
    installFontSubstitutions(QLocale(QLocale::English));
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, testtime::defaultWait()));
}

void TestLook::cleanupTestCase()
{
    delete window;
}

void TestLook::selectorListShowsEveryEntry_data()
{
    QTest::addColumn<int>("output");
    for (int n = 1; n <= 8; ++n)
        QTest::addRow("cB_LineOut%d", n) << n;
}

void TestLook::selectorListShowsEveryEntry()
{
    QFETCH(int, output);
    window->ui->stackedWidget->setCurrentWidget(window->ui->Output);
    auto *box = window->findChild<QComboBox *>(QStringLiteral("cB_LineOut%1").arg(output));
    QVERIFY(box);

    // The closed selector keeps the form's place, size and style.
    QCOMPARE(box->geometry(), QRect(748, 166 + 25 * (output - 1), 94, 15));
    QCOMPARE(box->styleSheet(), QStringLiteral(
        "selection-background-color: rgb(0, 128, 255);\nbackground-color: rgb(0, 0, 0);\n"
        "color: rgb(255, 255, 255);\nbackground-image: url(:/Resource/trans.png);\n"
        "font: 8pt \"Arial\";\nfont-size: 10px;"));
    QCOMPARE(box->count(), 10);

    box->showPopup();
    QAbstractItemView *view = box->view();
    QTRY_VERIFY(view->isVisible());
    const QRect viewport = view->viewport()->rect();
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QFontMetrics metrics = view->fontMetrics();

    for (int i = 0; i < box->count(); ++i) {
        const QModelIndex index = box->model()->index(i, 0);
        const QString text = box->itemText(i);
        const QRect row = view->visualRect(index);
        const int advance = metrics.horizontalAdvance(text);
        const QByteArray what = QStringLiteral("item %1 \"%2\": row %3,%4 %5x%6 in a %7-pixel list, text %8 px")
                                    .arg(i).arg(text).arg(row.x()).arg(row.y()).arg(row.width())
                                    .arg(row.height()).arg(viewport.width()).arg(advance).toUtf8();

        // Laid out: the row lies inside the open list, and the entry asks
        // for no more width than the list gives it.
        QVERIFY2(viewport.contains(row), what.constData());
        QVERIFY2(view->sizeHintForIndex(index).width() <= row.width(), what.constData());
        QVERIFY2(advance < row.width(), what.constData());

        // Drawn: the text's ink spans (almost) its whole advance and ends
        // before the row's and the list's right edge, so nothing of it is
        // cut off there.
        int left = -1, right = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (isInk(shown.pixel(x, y))) {
                    left = left < 0 ? x : qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY2(left >= 0, what.constData());
        QVERIFY2(right < qMin(row.right(), viewport.right()), (what + ", ink ends at " + QByteArray::number(right)).constData());
        // Side bearings leave the ink up to a pixel short of the advance at
        // either end; a cut-off "COMPUTER n" loses its last 13 pixels.
        QVERIFY2(right - left + 1 >= advance - 3,
                 (what + ", ink " + QByteArray::number(left) + ".." + QByteArray::number(right)).constData());
    }

    box->hidePopup();
    QTRY_VERIFY(!view->isVisible());
}

void TestLook::indicatorShowsInBothStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("partner"); // checking it unchecks the button; empty: uncheck itself
    QTest::newRow("rB_MixerTrueBypass_on") << "rB_MixerTrueBypass_on" << "rB_MixerTrueBypass_off";
    QTest::newRow("rB_MixerTrueBypass_off") << "rB_MixerTrueBypass_off" << "rB_MixerTrueBypass_on";
    QTest::newRow("cB_ToStereoBus") << "cB_ToStereoBus" << QString();
}

void TestLook::indicatorShowsInBothStates()
{
    QFETCH(QString, name);
    QFETCH(QString, partner);
    auto *button = window->findChild<QAbstractButton *>(name);
    QVERIFY(button);
    QAbstractButton *other = partner.isEmpty() ? nullptr : window->findChild<QAbstractButton *>(partner);
    QVERIFY(partner.isEmpty() || other);

    // The page the button lies on, shown as the user would see it.
    QWidget *page = button;
    while (page->parentWidget() != window->ui->stackedWidget)
        page = page->parentWidget();
    window->ui->stackedWidget->setCurrentWidget(page);

    // Where the style puts the indicator, in page coordinates.
    const bool radio = qobject_cast<QRadioButton *>(button) != nullptr;
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect local = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    QVERIFY(!local.isEmpty());
    const QRect area(button->mapTo(page, local.topLeft()), local.size());
    auto shot = [&] { return page->grab(area).toImage().convertToFormat(QImage::Format_RGB32); };

    const bool wasChecked = button->isChecked();
    button->hide();
    const QImage background = shot();
    button->show();

    if (other)
        other->setChecked(true);
    else
        button->setChecked(false);
    QVERIFY(!button->isChecked());
    const QImage unchecked = shot();

    button->setChecked(true);
    QVERIFY(button->isChecked());
    const QImage checked = shot();

    if (!wasChecked) {
        if (other)
            other->setChecked(true);
        else
            button->setChecked(false);
    }

    // An indicator ring or box 12 or more pixels across has a few dozen
    // pixels of outline; a dozen changed pixels is a mark anyone can see.
    const int bare = changedPixels(unchecked, background);
    const int marked = changedPixels(checked, background);
    const int state = changedPixels(checked, unchecked);
    QVERIFY2(bare >= 12, qPrintable(QStringLiteral("unchecked: %1 pixels differ from the page").arg(bare)));
    QVERIFY2(marked >= 12, qPrintable(QStringLiteral("checked: %1 pixels differ from the page").arg(marked)));
    QVERIFY2(state >= 6, qPrintable(QStringLiteral("checked and unchecked differ in %1 pixels").arg(state)));
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
