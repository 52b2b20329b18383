// The main window form as uic builds it on a plain QMainWindow: the record,
// every group's objects and places, pictures, texts, initial states, the
// stacking orders and the Linux layer (menu bar height, fonts, web link).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QGlyphRun>
#include <QRawFont>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include <cstddef>

#include "datamanager.h"
#include "fontsubstitutions.h"
#include "formfixture.h"
#include "testtiming.h"

// Builds the main window form once and then checks it piece by piece against tables of expected
// values: record layout, geometry, style sheets, pictures, texts, stacking and behaviour.
// initTestCase() makes the window and the form record while it catches printed messages and
// translation lookups. The later tests read those shared members and do not rebuild anything.
// Table rows name an object, the test looks it up by that name in the live window and compares one
// aspect of it. Since one window serves the whole run, a test that changes a page, a text or a
// position puts it back. Picture comparisons depend on one flag that tells whether the resource
// tree is there.
DataManager dm;

using namespace formtest;

namespace {

const QString kTrans = QStringLiteral(":/Resource/trans.png");
// Sheets are compared as plain text, so this has to match the form's own string to the last
// semicolon.
const QString kTransparent = QStringLiteral("background-image: url(:/Resource/trans.png);");
// The full-width colon U+FF1A that ends the captions of the Interface page. It is built from its
// code point, which keeps the source in ASCII, and it lies above 0x7f, which is what makes those
// captions show up in onlySixTextsLeaveAscii().
const QString kFullColon = QString(QChar(0xFF1A));

// One recorded call of the translator. Context and source are copied, so the record does not
// depend on how long the caller's strings live. Of the disambiguation just its presence is kept,
// and n is the plural count, which is -1 for a text without plural forms.
struct Lookup {
    QByteArray context;
    QString source;
    bool disambiguation;
    int n;
};

// Records every translation lookup and translates nothing.
class RecordingTranslator : public QTranslator {
public:
    QList<Lookup> lookups;
    // A QTranslator with no file loaded calls itself empty, and installTranslator() then returns
    // false and announces no language change. Answering false makes this one count as a real
    // translation.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override
    {
        // translate() is const in the base class, so the list can be extended only by casting the
        // const away. That is well defined here because initTestCase() creates the translator as a
        // non-const object.
        const_cast<RecordingTranslator *>(this)->lookups
            << Lookup{context, QString::fromUtf8(source), disambiguation != nullptr, n};
        // A null string means "not found", and the application then falls back to the source text.
        // The form therefore shows its own English texts, which texts() and
        // textsAreLookedUpOnceUnderMainWindow() rely on. An empty but non-null string would count
        // as a translation and blank the texts.
        return QString();
    }
};

// A pair of neighbouring channels: the odd channel number, from which the even one follows as odd
// + 1, and the left edge of the pair's stack on the Mixer page.
struct Pair {
    int odd;
    int x;
};
// The eight pairs cover channels 1 to 16. The left edges are listed and not computed, because the
// distance between neighbours varies: 118 for the first four steps, then 119 (482 to 601), 117
// (601 to 718) and 119 (718 to 837).
const Pair kPairs[] = {{1, 10}, {3, 128}, {5, 246}, {7, 364},
                       {9, 482}, {11, 601}, {13, 718}, {15, 837}};

// Gives the part of an object name that stands for a linked pair: 3 becomes "3_4", so the stack of
// that pair is found as "sW_channel" + pairKey(3).
QString pairKey(int odd) { return QStringLiteral("%1_%2").arg(odd).arg(odd + 1); }

// Renames an object of pair 1-2 to its counterpart in pair odd..odd+1.
QString counterpart(const QString &name, int odd)
{
    // The groups are the stem without digits, the channel digit, the 2 of a pair key, and the
    // side. "label_Peak1_2_R" splits into "label_Peak", "1", "2" and "_R"; "pB_Mute2" has no third
    // and fourth group. The anchors matter: "label_Peak10" does not match, since nothing in the
    // pattern accepts the 0 after the 1.
    static const QRegularExpression re(QStringLiteral("^(\\D+?)(1|2)(?:_(2))?(_[LR])?$"));
    const QRegularExpressionMatch m = re.match(name);
    // A null string tells the caller that the name does not belong to pair 1-2;
    // pairsRepeatPairOne() treats it as a failure.
    if (!m.hasMatch())
        return QString();
    QString out = m.captured(1);
    // A captured third group means the name carries the whole pair key, so the key is replaced as
    // one: "mono1_2" becomes "mono9_10" for odd 9. Otherwise a single channel is mapped by its
    // parity: for odd 9, "pB_Mute1" becomes "pB_Mute9" and "pB_Mute2" becomes "pB_Mute10". The
    // side suffix, if there is one, is put back at the end.
    if (!m.captured(3).isEmpty())
        out += pairKey(odd);
    else
        out += QString::number(m.captured(2) == QLatin1String("1") ? odd : odd + 1);
    return out + m.captured(4);
}

// Lists the direct child widgets from the bottom of the stack to the top. Qt keeps children() in
// stacking order: a new child goes to the end, and raise() moves a child there. Layouts and other
// non-widgets among the children are left out, as they have no place in that order.
QStringList childNames(const QWidget *w)
{
    QStringList out;
    for (const QObject *o : w->children())
        if (o->isWidgetType())
            out << o->objectName();
    return out;
}

// Menus and the window keep their text under other names than "text", so they are asked first. For
// an object without a "text" property, such as a layout, property() gives an invalid variant and
// the result is an empty string, which lets callers run this over the whole record.
QString textOf(const QObject *o)
{
    if (auto *menu = qobject_cast<const QMenu *>(o))
        return menu->title();
    if (auto *win = qobject_cast<const QMainWindow *>(o))
        return win->windowTitle();
    return o->property("text").toString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before the
// rest, and calls a slot's _data partner first to fill its table. The order matters for the shared
// window: tests that click and type come after those that check the state the form starts in.
class TestForm : public QObject {
    Q_OBJECT

public:
    // The record is a plain structure of pointers and deleting it does not touch the widgets;
    // these go with the window that owns them. Both pointers are null until initTestCase() has
    // run, and deleting null does nothing.
    ~TestForm() override
    {
        delete ui;
        delete window;
    }

public slots:
    // Stands in for the browser in webLinkOpensBrowser(). It is a public slot because private
    // slots are taken for tests, and it must keep this name and a single QUrl argument, since
    // QDesktopServices calls it by the name given as a string.
    void openUrl(const QUrl &url) { openedUrls << url; }

private slots:
    void initTestCase();

    void buildsQuietly();
    void recordOrder_data();
    void recordOrder();
    void recordCoversEveryObject();
    void classCounts();

    void frame();
    void menuBarKeepsItsHeight();
    void menus();
    void actions();

    void geometry_data();
    void geometry();
    void pairsRepeatPairOne();
    void styleSheets_data();
    void styleSheets();
    void alignment_data();
    void alignment();

    void labelPictures_data();
    void labelPictures();
    void everyPictureExists();
    void buttonIcons_data();
    void buttonIcons();
    void disabledButtonsShowTheirDisabledFace();

    void texts_data();
    void texts();
    void textsAreLookedUpOnceUnderMainWindow();
    void onlySixTextsLeaveAscii();
    void everyPushButtonIsBlank();
    void lineOutItems();
    void creditLines();

    void initialStates();
    void nameFields();
    void trueBypassRadiosExcludeEachOther();
    void lowCutDoesNotLatch();

    void stackingOrder_data();
    void stackingOrder();
    void linkedFaderKnobOverPanDisplay_data();
    void linkedFaderKnobOverPanDisplay();
    void mixerPageOrder();
    void pageChildrenDoNotOverlap();

    void fontsAreSubstituted_data();
    void fontsAreSubstituted();
    void formFontsAreSubstituted();
    void cjkFaceFollowsLanguage_data();
    void cjkFaceFollowsLanguage();
    void webLinkOpensBrowser();

    void screenshots();

private:
    // Looks an object up by name, for widgets, actions and layouts alike. findChild() searches
    // below the window but does not return the window itself, so that name is handled apart. An
    // unknown name gives null, which callers have to check. The lookup is unambiguous as long as
    // names are unique, which recordCoversEveryObject() verifies.
    QObject *obj(const QString &name) const
    {
        if (name == QLatin1String("MainWindow"))
            return window;
        return window->findChild<QObject *>(name);
    }
    // The cast passes null through and also gives null for an object that is no widget, such as an
    // action, so one check in the caller covers both cases.
    QWidget *wid(const QString &name) const { return qobject_cast<QWidget *>(obj(name)); }

    QMainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
    // What Qt printed while setupUi() ran, kept for buildsQuietly().
    QStringList setupMessages;
    // The translation lookups made by the form in the order they came;
    // textsAreLookedUpOnceUnderMainWindow() reads positions in this list, so the order must stay
    // as recorded.
    QList<Lookup> lookups;
    QList<QUrl> openedUrls;
    // True when the resource tree is present. Without it, tests that compare pictures skip
    // themselves or leave out that part, while sizes, texts and structure are still checked.
    bool haveImages = false;
};

void TestForm::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    // Registers the compiled-in resources by hand, since a collection that comes from a static
    // library may otherwise be left out by the linker. It has to stand before the first use of a
    // ":/" path, that is before the check below and before setupUi() loads its pictures.
    Q_INIT_RESOURCE(resources);
#endif
    // One file stands for the whole tree. Whether the other pictures are there as well is the
    // business of everyPictureExists().
    haveImages = QFile::exists(kTrans);
    // The substitutions are put in place before any widget exists, because a font that has already
    // been laid out keeps its face. English is the state the font tests expect, and
    // cjkFaceFollowsLanguage() returns to it after each row.
    installFontSubstitutions(QLocale(QLocale::English));

    RecordingTranslator translator;
    // The lookups happen inside setupUi(), so the translator has to be installed before it runs
    // and is removed soon after it. Whatever is looked up later in the run does not reach the
    // record.
    QCoreApplication::installTranslator(&translator);
    window = new QMainWindow;
    ui = new Ui_MainWindow;
    {
        // The log lives in a block of its own, so its destructor gives the message handler back as
        // soon as the form is built. Messages of the later steps, such as showing the window, are
        // not counted against the form.
        MessageLog log;
        ui->setupUi(window);
        // Copied while the log still exists, as the list goes away with it at the end of the
        // block.
        setupMessages = log.messages();
    }
    QCoreApplication::removeTranslator(&translator);
    // Installing a translator makes the application look up its own layout
    // direction; that lookup is not the form's.
    for (const Lookup &l : qAsConst(translator.lookups))
        if (l.context != "QGuiApplication")
            lookups << l;

    // The window must really be shown: visibility, the laid-out sizes and the mouse and focus
    // tests depend on it. The next line fails the whole test case if it does not appear in the
    // allowed time.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, testtime::defaultWait()));
    // Focus needs an active window; there may be no window manager to grant it.
    QApplication::setActiveWindow(window);
}

// Nothing is printed while the form is built: no missing picture, no
// unknown z-order name, no failed by-name binding.
void TestForm::buildsQuietly()
{
    // The messages themselves are the failure text, one per line, so the culprit can be read from
    // the test output.
    QVERIFY2(setupMessages.isEmpty(), qPrintable(setupMessages.join(QLatin1Char('\n'))));
}

// Turns a member into its index in the record. As the record holds nothing but pointers, the
// offset divided by the pointer size is the position: with 8-byte pointers actionSave_2 lies at
// offset 24, and 24 / 8 = 3. The name serves as row title, as object name and as member at once,
// so the three cannot drift apart.
#define MEMBER(name, pos) \
    QTest::newRow(#name) << QStringLiteral(#name) << int(offsetof(Ui_MainWindow, name) / sizeof(void *)) << (pos)

// Samples the record where one group ends and the next begins, and where the order inside a group
// departs from the expected one. A pair takes 49 members: the stack, its two pages and their 46
// children. So 3-4 runs from 92 to 140 and 5-6 starts at 141. An added or removed member shifts
// the rows after it.
void TestForm::recordOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("position");
    MEMBER(actionSave_1, 0);
    MEMBER(actionRename_1, 2);
    MEMBER(actionSave_2, 3);
    MEMBER(actionRename_10, 29);
    MEMBER(actionSettings_Reset, 30);
    MEMBER(actionFAQs, 36);
    MEMBER(centralWidget, 37);
    MEMBER(verticalLayout, 38);
    MEMBER(stackedWidget, 39);
    MEMBER(Mixer, 40);
    MEMBER(pB_ToInterfaceFromMixer, 41);
    MEMBER(sW_channel1_2, 42);
    MEMBER(mono1_2, 43);
    MEMBER(mono1, 44);
    MEMBER(mono2, 45);
    MEMBER(pB_LinkOn1_2, 46);
    MEMBER(label_panKnob1, 61);
    MEMBER(label_panDisplay1, 62);
    MEMBER(label_panKnob2, 64);
    MEMBER(label_Peak1, 69);
    MEMBER(label_Peak2, 70);
    MEMBER(stereo1_2, 71);
    MEMBER(pB_LinkOff1_2, 72);
    MEMBER(st1_2, 73);
    MEMBER(label_LevelMeter1_2_L, 87);
    MEMBER(label_Peak1_2_R, 90);
    MEMBER(pB_ToOutputFromMixer, 91);
    MEMBER(sW_channel3_4, 92);
    MEMBER(label_Peak4, 119); // from pair 3-4 on the even peak comes first
    MEMBER(label_Peak3, 120);
    MEMBER(label_LevelMeter3_4_R, 137);
    MEMBER(label_Peak3_4_L, 140);
    MEMBER(sW_channel5_6, 141);
    MEMBER(label_Peak5_6_L, 186);
    MEMBER(label_LevelMeter5_6_R, 187);
    MEMBER(sW_channel7_8, 190);
    MEMBER(sW_channel9_10, 239);
    MEMBER(label_Peak9_10_R, 284);
    MEMBER(label_LevelMeter9_10_L, 287);
    MEMBER(sW_master, 288);
    MEMBER(master_dummy, 289);
    MEMBER(master_ch, 290);
    MEMBER(master, 291);
    MEMBER(label_PeakMasterR, 298);
    MEMBER(label_HighGainKnob, 299);
    MEMBER(label_HighGainDisp, 300);
    MEMBER(label_LowGainDisp, 306);
    MEMBER(label_HighFreqKnob, 307);
    MEMBER(label_HighFreqDisp, 308);
    MEMBER(label_HighMidFreqDisp, 309);
    MEMBER(label_HighMidFreqKnob, 310);
    MEMBER(label_ThresholdDisp, 319);
    MEMBER(label_ReleaseKnob, 328);
    // The name fields fill 329 to 344, but not by channel number: 4 comes before 3, and 12 is the
    // last.
    MEMBER(lineEdit_ch1, 329);
    MEMBER(lineEdit_ch4, 331);
    MEMBER(lineEdit_ch3, 332);
    MEMBER(lineEdit_ch15, 337);
    MEMBER(lineEdit_ch12, 344);
    MEMBER(label_Compressor, 345);
    MEMBER(sW_channel11_12, 346);
    MEMBER(sW_channel13_14, 395);
    MEMBER(sW_channel15_16, 444);
    MEMBER(label_LevelMeter15_16_L, 492);
    MEMBER(label_MixerModeDisp, 493);
    MEMBER(label_Equalizer, 494);
    MEMBER(pB_LowCutFilter, 495);
    MEMBER(label_GRMeter, 496);
    MEMBER(Interface, 497);
    MEMBER(widget, 498);
    MEMBER(layoutWidget, 502);
    MEMBER(gridLayout, 503);
    MEMBER(label_IntSampleRate, 511);
    MEMBER(rB_MixerTrueBypass_off, 514);
    MEMBER(label_OrvaneURL, 518);
    MEMBER(label_Interface_App, 522);
    MEMBER(Output, 523);
    MEMBER(cB_LineOut1, 527);
    MEMBER(cB_LineOut8, 534);
    MEMBER(label_LineOut1Arrow, 535);
    MEMBER(label_LineOut8Arrow, 542);
    MEMBER(pB_ToStereoBus, 543);
    MEMBER(cB_ToStereoBus, 544);
    MEMBER(menuBar, 545);
    MEMBER(menuFile, 546);
    MEMBER(menuSceneMemory, 547);
    MEMBER(menuSceneMemory1, 548);
    MEMBER(menuSceneMemory10, 557);
    MEMBER(menuHelp, 558);
    MEMBER(menuORVANE_Website, 559);
}

// Checks two things that can go wrong separately: the place of the member in the declared
// structure, and that the pointer stored at that place leads to the object of the same name.
void TestForm::recordOrder()
{
    QFETCH(QString, name);
    QFETCH(int, member);
    QFETCH(int, position);
    QCOMPARE(member, position);
    QObject *o = recordObjects(*ui).at(position);
    QVERIFY(o);
    QCOMPARE(o->objectName(), name);
}

// Every member points to a distinct, named object of the window, and every
// object the form made is in the record.
void TestForm::recordCoversEveryObject()
{
    // Works in both directions. The first loop goes from the record to the objects and demands
    // that none is null, nameless or named twice; the second goes from the window's descendants
    // back to the record and demands that none was forgotten.
    const QList<QObject *> record = recordObjects(*ui);
    QSet<QString> names;
    QSet<QObject *> seen;
    for (QObject *o : record) {
        QVERIFY(o);
        QVERIFY2(!o->objectName().isEmpty(), o->metaObject()->className());
        QVERIFY2(!names.contains(o->objectName()), qPrintable(o->objectName()));
        names.insert(o->objectName());
        seen.insert(o);
    }
    // Follows from the loop above, because a repeated name fails there; it guards the number 560
    // itself.
    QCOMPARE(names.size(), kMembers);
    for (QObject *o : window->findChildren<QObject *>()) {
        // Left out are objects the form did not make: nameless helpers, Qt's own parts whose names
        // start with "qt_", and the layout that QMainWindow creates for itself.
        if (o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_"))
            || o == window->layout())
            continue;
        QVERIFY2(seen.contains(o), qPrintable(o->objectName()));
    }
}

// Counts by the exact class name, so a promoted widget such as "fader" is counted apart from its
// base class. The maps are compared as a whole, which means an unexpected class fails as well as a
// wrong number. The expected counts add up to the 560 members of the record.
void TestForm::classCounts()
{
    QMap<QString, int> counts;
    for (QObject *o : recordObjects(*ui))
        ++counts[QString::fromLatin1(o->metaObject()->className())];
    const QMap<QString, int> expected{
        {"QPushButton", 177}, {"QLabel", 168}, {"QAction", 37}, {"PanControl", 32},
        {"fader", 25}, {"ChannelControl", 25}, {"QWidget", 24}, {"QLineEdit", 16},
        {"DialControl", 15}, {"QMenu", 14}, {"QStackedWidget", 10}, {"QComboBox", 8},
        {"QRadioButton", 2}, {"QVBoxLayout", 1}, {"QGridLayout", 1}, {"QSlider", 1},
        {"QCheckBox", 1}, {"QMenuBar", 1}, {"DrawEq", 1}, {"DrawCompressor", 1}};
    QCOMPARE(counts, expected);
}

// Checks the window itself, the page stack in it and the tabs that lead from page to page. The
// height of 527 is the 24 rows of the menu bar plus the 503 rows of a page.
void TestForm::frame()
{
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QVERIFY(window->isEnabled());
    QCOMPARE(window->size(), QSize(1044, 527));
    QCOMPARE(window->minimumSize(), QSize(1044, 527));
    QCOMPARE(window->maximumSize(), QSize(1044, 527));
    QCOMPARE(window->styleSheet(), QString());
    QCOMPARE(window->centralWidget(), ui->centralWidget);
    QCOMPARE(window->menuBar(), ui->menuBar);
    QCOMPARE(window->findChildren<QStatusBar *>().size(), 0);
    QCOMPARE(window->findChildren<QToolBar *>().size(), 0);

    // availableSizes() tells what was registered for exactly that mode and state. Asking for a
    // pixmap would not show it, since QIcon makes one up from another slot when a slot is empty.
    const QIcon icon = window->windowIcon();
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::On).size(), 0);
    QCOMPARE(icon.availableSizes(QIcon::Disabled, QIcon::Off).size(), 0);
    if (haveImages)
        QCOMPARE(iconImage(icon, QIcon::Normal, QIcon::Off),
                 fileImage(QStringLiteral(":/Resource/icon/icon_32x32.png")));

    // The layout holds the stack alone, edge to edge.
    QCOMPARE(ui->verticalLayout->parentWidget(), ui->centralWidget);
    // Style defaults for spacing and margins would push the stack inwards; with both at zero it
    // fills the central widget exactly, and the page coordinates in geometry_data() hold.
    QCOMPARE(ui->verticalLayout->spacing(), 0);
    QCOMPARE(ui->verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(ui->verticalLayout->count(), 1);
    QCOMPARE(ui->verticalLayout->itemAt(0)->widget(), ui->stackedWidget);
    QCOMPARE(ui->stackedWidget->minimumSize(), QSize(1044, 503));
    QCOMPARE(ui->stackedWidget->maximumSize(), QSize(1044, 503));
    QCOMPARE(ui->stackedWidget->font().family(), QStringLiteral("Arial"));
    QCOMPARE(ui->stackedWidget->count(), 3);
    QCOMPARE(ui->stackedWidget->widget(0), ui->Mixer);
    QCOMPARE(ui->stackedWidget->widget(1), ui->Interface);
    QCOMPARE(ui->stackedWidget->widget(2), ui->Output);
    for (QWidget *page : {ui->Mixer, ui->Interface, ui->Output}) {
        QCOMPARE(page->minimumSize(), QSize(1044, 503));
        QCOMPARE(page->maximumSize(), QSize(1044, 503));
    }

    // Each page's own tab has no button; the other two tabs do.
    const int tabCentre[] = {98, 245, 387}; // Mixer, Interface, Output tabs
    QWidget *pages[] = {ui->Mixer, ui->Interface, ui->Output};
    for (int p = 0; p < 3; ++p)
        for (int t = 0; t < 3; ++t) {
            // childAt() passes over children hidden on their own account, not over those whose
            // page is merely in the background, so the three pages can be probed without
            // switching. On the Mixer page x = 98 finds nothing, as the first button starts at
            // 180; 245 falls into that button (180 to 309) and 387 into the next (322 to 451).
            QWidget *hit = pages[p]->childAt(tabCentre[t], 15);
            if (p == t)
                QVERIFY2(!hit, qPrintable(hit ? hit->objectName() : QString()));
            else
                QVERIFY(qobject_cast<QPushButton *>(hit) && hit->objectName().startsWith(QLatin1String("pB_To")));
        }

    // The window cannot be resized.
    window->resize(1300, 700);
    // Minimum and maximum are equal, so resize() is cut back to the fixed size at once and no
    // event handling is needed before the comparison.
    QCOMPARE(window->size(), QSize(1044, 527));
}

// The style's menu bar would be taller than 24 pixels on Linux; held at 24
// it leaves the full 503 rows to the page stack.
void TestForm::menuBarKeepsItsHeight()
{
    // A native menu bar would be handed to the desktop and take no rows in the window, which would
    // move the pages up. The first geometry check below waits because the layout settles only when
    // events are handled; the ones after it rely on that wait.
    QVERIFY(!ui->menuBar->isNativeMenuBar());
    QTRY_COMPARE(ui->menuBar->geometry(), QRect(0, 0, 1044, 24));
    QCOMPARE(ui->centralWidget->geometry(), QRect(0, 24, 1044, 503));
    QCOMPARE(ui->stackedWidget->geometry(), QRect(0, 0, 1044, 503));
    for (QWidget *page : {ui->Mixer, ui->Interface, ui->Output})
        QCOMPARE(page->size(), QSize(1044, 503));
}

void TestForm::menus()
{
    // Describes a menu or menu bar by its entries in order: "-" for a separator, the menu's object
    // name for a submenu and the action's object name for the rest. Separators and submenus have
    // to be told apart first, because their actions were not named by the form.
    auto entries = [](const QWidget *w) {
        QStringList out;
        for (QAction *a : w->actions()) {
            if (a->isSeparator())
                out << QStringLiteral("-");
            else if (a->menu())
                out << a->menu()->objectName();
            else
                out << a->objectName();
        }
        return out;
    };
    QCOMPARE(entries(ui->menuBar),
             QStringList({"menuFile", "menuSceneMemory", "menuHelp"}));
    QCOMPARE(entries(ui->menuFile),
             QStringList({"actionSettings_Reset", "-", "actionMinimize", "actionClose"}));
    QStringList scene;
    for (int s = 1; s <= 10; ++s)
        scene << QStringLiteral("menuSceneMemory%1").arg(s);
    // The ten scene menus come first, then a separator and the action that concerns them all.
    QCOMPARE(entries(ui->menuSceneMemory), scene + QStringList({"-", "actionInitialize_Memory"}));
    for (int s = 1; s <= 10; ++s) {
        QMenu *sub = window->findChild<QMenu *>(QStringLiteral("menuSceneMemory%1").arg(s));
        QVERIFY(sub);
        // The parent matters as well as the entry: a menu can be shown in one place and owned by
        // another object, and the form is expected to keep both the same.
        QCOMPARE(sub->parent(), ui->menuSceneMemory);
        QCOMPARE(entries(sub), QStringList({QStringLiteral("actionSave_%1").arg(s),
                                            QStringLiteral("actionLoad_%1").arg(s), "-",
                                            QStringLiteral("actionRename_%1").arg(s)}));
    }
    QCOMPARE(entries(ui->menuHelp), QStringList({"actionUpdate", "menuORVANE_Website"}));
    QCOMPARE(entries(ui->menuORVANE_Website),
             QStringList({"actionProduct_Information", "actionFAQs"}));
    QCOMPARE(ui->menuORVANE_Website->parent(), ui->menuHelp);
    for (QMenu *top : {ui->menuFile, ui->menuSceneMemory, ui->menuHelp})
        QCOMPARE(top->parent(), ui->menuBar);
    QCOMPARE(ui->menuBar->parent(), window);
}

void TestForm::actions()
{
    const QList<QObject *> record = recordObjects(*ui);
    // The actions are the first 37 members of the record; recordOrder() pins the last of them,
    // actionFAQs, at 36.
    for (int i = 0; i < 37; ++i) {
        auto *a = qobject_cast<QAction *>(record.at(i));
        QVERIFY(a);
        QCOMPARE(a->parent(), window);
        QVERIFY(a->icon().isNull());
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(!a->isCheckable());
        // Without a tool tip of its own an action returns its text with the mnemonic marks
        // stripped, so equality with that text shows that none was set. text() returns a copy, and
        // remove() leaves the action alone.
        QVERIFY(a->toolTip() == a->text().remove(QLatin1Char('&'))); // nothing of its own
        QVERIFY(a->statusTip().isEmpty());
        QVERIFY(a->whatsThis().isEmpty());
    }
}

// Each row gives an object's class, parent and place relative to that parent. Pair 1-2 is listed
// in full and the far pairs by samples, because pairsRepeatPairOne() carries the check over to the
// others.
void TestForm::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    auto row = [](const QString &name, const char *cls, const QString &parent, int x, int y,
                  int w, int h) {
        QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(cls) << parent
                                        << QRect(x, y, w, h);
    };
    const QString mixer = QStringLiteral("Mixer");

    // Pages and page-switch buttons.
    for (const char *page : {"Mixer", "Interface", "Output"})
        row(page, "QWidget", "stackedWidget", 0, 0, 1044, 503);
    row("pB_ToInterfaceFromMixer", "QPushButton", mixer, 180, 0, 130, 30);
    row("pB_ToOutputFromMixer", "QPushButton", mixer, 322, 0, 130, 30);
    row("pB_ToMixerFromInterface", "QPushButton", "Interface", 33, 0, 130, 30);
    row("pB_ToOutputFromInterface", "QPushButton", "Interface", 324, 0, 130, 30);
    row("pB_ToMixerFromOutput", "QPushButton", "Output", 32, 0, 130, 30);
    row("pB_ToInterfaceFromOutput", "QPushButton", "Output", 180, 0, 130, 30);

    // Pair stacks: no constant pitch.
    for (const Pair &p : kPairs) {
        const QString k = pairKey(p.odd);
        // A stack is 116 pixels wide and the closest neighbours start 117 apart (601 and 718), so
        // at least one free column stays between two stacks. pageChildrenDoNotOverlap() depends on
        // that gap.
        row("sW_channel" + k, "QStackedWidget", mixer, p.x, 160, 116, 313);
        row("mono" + k, "QWidget", "sW_channel" + k, 0, 0, 116, 313);
    }
    // Pair 1-2 object by object (the other pairs repeat it, see below).
    const QString m0 = QStringLiteral("mono1_2"), m1 = QStringLiteral("stereo1_2");
    // The channel plates start two pixels left of their page, so that strip is clipped. The second
    // channel repeats the first 59 pixels further right: -2 becomes 57 here, and 12 becomes 71 for
    // the fader knobs.
    row("mono1", "ChannelControl", m0, -2, 5, 58, 313);
    row("mono2", "ChannelControl", m0, 57, 5, 58, 313);
    row("pB_LinkOn1_2", "QPushButton", m0, 27, 299, 58, 13);
    row("pB_Phase1", "QPushButton", m0, -2, 31, 58, 13);
    row("pB_Phase2", "QPushButton", m0, 57, 31, 58, 13);
    row("pB_EQ1", "QPushButton", m0, -2, 49, 58, 13);
    row("pB_Comp2", "QPushButton", m0, 57, 64, 58, 13);
    row("pB_Solo1", "QPushButton", m0, -2, 86, 58, 13);
    row("pB_Mute2", "QPushButton", m0, 57, 102, 58, 13);
    row("label_faderKnob1", "fader", m0, 12, 157, 20, 30);
    row("label_faderKnob2", "fader", m0, 71, 157, 20, 30);
    row("label_faderDisplay1", "QLabel", m0, 0, 277, 50, 12);
    row("label_faderDisplay2", "QLabel", m0, 59, 277, 50, 12);
    row("label_panKnob1", "PanControl", m0, 20, 128, 16, 12);
    row("label_panKnob2", "PanControl", m0, 79, 128, 16, 12);
    row("label_panDisplay1", "QLabel", m0, 20, 140, 30, 20);
    // The exception to the step of 59: the pan displays are 60 pixels apart, 20 and 80, although
    // the knobs above them stand at 20 and 79.
    row("label_panDisplay2", "QLabel", m0, 80, 140, 30, 20);
    row("pB_Analog1", "QPushButton", m0, -2, 13, 58, 13);
    row("pB_Analog2", "QPushButton", m0, 57, 13, 58, 13);
    row("label_LevelMeter1", "QLabel", m0, 37, 260, 6, 1);
    row("label_LevelMeter2", "QLabel", m0, 96, 260, 6, 1);
    row("label_Peak1", "QLabel", m0, 37, 148, 6, 5);
    row("label_Peak2", "QLabel", m0, 96, 148, 6, 5);
    row("pB_LinkOff1_2", "QPushButton", m1, 27, 299, 58, 13);
    // On the linked page the controls that the two channels share sit in the middle, at 28, while
    // the phase buttons stay one per side at the places they have on the page of single channels.
    row("st1_2", "ChannelControl", m1, -2, 5, 117, 313);
    row("pB_EQ1_2", "QPushButton", m1, 28, 49, 58, 13);
    row("pB_Comp1_2", "QPushButton", m1, 28, 64, 58, 13);
    row("pB_Solo1_2", "QPushButton", m1, 28, 86, 58, 13);
    row("pB_Mute1_2", "QPushButton", m1, 28, 102, 58, 13);
    row("pB_Phase1_2_L", "QPushButton", m1, -2, 31, 58, 13);
    row("pB_Phase1_2_R", "QPushButton", m1, 57, 31, 58, 13);
    row("pB_Analog1_2", "QPushButton", m1, 14, 12, 84, 15);
    row("label_faderKnob1_2", "fader", m1, 35, 157, 20, 30);
    row("label_faderDisplay1_2", "QLabel", m1, 30, 278, 50, 12);
    row("label_panKnob1_2_L", "PanControl", m1, 20, 128, 16, 12);
    row("label_panKnob1_2_R", "PanControl", m1, 79, 128, 16, 12);
    row("label_panDisplay1_2_L", "QLabel", m1, 20, 140, 30, 20);
    row("label_panDisplay1_2_R", "QLabel", m1, 80, 140, 30, 20);
    row("label_LevelMeter1_2_L", "QLabel", m1, 63, 260, 6, 1);
    row("label_LevelMeter1_2_R", "QLabel", m1, 75, 260, 6, 1);
    row("label_Peak1_2_L", "QLabel", m1, 63, 148, 6, 5);
    row("label_Peak1_2_R", "QLabel", m1, 75, 148, 6, 5);
    // The one narrow level bar, and samples of the far pairs.
    row("label_LevelMeter16", "QLabel", "mono15_16", 96, 260, 1, 1);
    row("label_LevelMeter15", "QLabel", "mono15_16", 37, 260, 6, 1);
    row("label_LevelMeter15_16_R", "QLabel", "stereo15_16", 75, 260, 6, 1);
    row("label_Peak10", "QLabel", "mono9_10", 96, 148, 6, 5);
    row("pB_Analog11_12", "QPushButton", "stereo11_12", 14, 12, 84, 15);

    // Master strip.
    row("sW_master", "QStackedWidget", mixer, 964, 159, 74, 331);
    row("master_ch", "QWidget", "sW_master", 0, 0, 74, 331);
    row("master", "ChannelControl", "master_ch", -2, 6, 74, 330);
    row("label_masterFaderDisplay", "QLabel", "master_ch", 8, 278, 50, 12);
    row("label_masterFaderKnob", "fader", "master_ch", 17, 157, 20, 30);
    row("pB_masterMute", "QPushButton", "master_ch", 10, 103, 50, 13);
    row("label_LevelMeterMasterL", "QLabel", "master_ch", 43, 260, 6, 1);
    row("label_LevelMeterMasterR", "QLabel", "master_ch", 51, 260, 6, 1);
    row("label_PeakMasterL", "QLabel", "master_ch", 43, 149, 6, 5);
    row("label_PeakMasterR", "QLabel", "master_ch", 51, 149, 6, 5);

    // Editor knobs and their displays.
    struct Knob {
        // The stem goes into two object names. "HighGain" gives label_HighGainKnob at 233, 51 and
        // label_HighGainDisp at 256, 59. Size is not part of the row where it is the same for the
        // whole list: knobs are 18 by 18 and displays 11 high, so only the display width is given.
        const char *stem;
        int kx, ky, dx, dy, dw;
    };
    // The place of a display cannot be derived from its knob. In the equalizer it stands 23 pixels
    // to the right and 8 below, except for LowFreq with 9 (129 and 138). In the compressor both
    // share a row and the distance runs from 24 (Ratio) to 31 (Threshold).
    const Knob knobs[] = {
        {"HighGain", 233, 51, 256, 59, 29},     {"HighMidGain", 233, 77, 256, 85, 29},
        {"LowMidGain", 233, 103, 256, 111, 29}, {"LowGain", 233, 129, 256, 137, 29},
        {"HighFreq", 313, 51, 336, 59, 30},     {"HighMidFreq", 313, 77, 336, 85, 30},
        {"LowMidFreq", 313, 103, 336, 111, 30}, {"LowFreq", 313, 129, 336, 138, 30},
        {"HighMidQ", 393, 77, 416, 85, 30},     {"LowMidQ", 393, 103, 416, 111, 30},
        {"Threshold", 612, 70, 643, 70, 30},    {"Ratio", 694, 70, 718, 70, 35},
        {"Gain", 774, 70, 804, 70, 30},         {"Attack", 612, 123, 643, 123, 30},
        {"Release", 694, 123, 720, 123, 30}};
    for (const Knob &k : knobs) {
        row(QStringLiteral("label_%1Knob").arg(k.stem), "DialControl", mixer, k.kx, k.ky, 18, 18);
        row(QStringLiteral("label_%1Disp").arg(k.stem), "QLabel", mixer, k.dx, k.dy, k.dw, 11);
    }
    row("label_Equalizer", "DrawEq", mixer, 28, 67, 136, 77);
    row("label_Compressor", "DrawCompressor", mixer, 484, 69, 63, 69);
    row("pB_LowCutFilter", "QPushButton", mixer, 414, 135, 31, 14);
    // Five pixels wide and zero high: the meter takes no room on the page until something gives it
    // a height. initialStates() checks the same height.
    row("label_GRMeter", "QLabel", mixer, 574, 73, 5, 0);
    row("label_MixerModeDisp", "QLabel", mixer, 665, 10, 200, 18);

    // Name fields: under their strips, no constant pitch.
    const int nameX[] = {8, 68, 127, 186, 245, 304, 363, 422, 480, 540, 599, 658, 717, 776, 835, 894};
    for (int ch = 1; ch <= 16; ++ch)
        row(QStringLiteral("lineEdit_ch%1").arg(ch), "QLineEdit", mixer, nameX[ch - 1], 477, 58, 16);

    // Interface page.
    row("widget", "QWidget", "Interface", 50, 70, 951, 181);
    row("label_AudioPeformance", "QLabel", "widget", 460, 11, 91, 18);
    row("hS_BufferSize", "QSlider", "widget", 460, 40, 331, 19);
    row("label_BufferSizeDisp", "QLabel", "widget", 560, 10, 121, 18);
    row("layoutWidget", "QWidget", "widget", 30, 12, 331, 131);
    row("label_MixerTrueBypass", "QLabel", "widget", 460, 120, 141, 18);
    row("rB_MixerTrueBypass_on", "QRadioButton", "widget", 620, 120, 61, 16);
    row("rB_MixerTrueBypass_off", "QRadioButton", "widget", 690, 120, 61, 16);
    row("label_InterfaceModeDisp", "QLabel", "Interface", 665, 10, 200, 18);
    row("label_OrvaneURL", "QLabel", "Interface", 880, 30, 161, 21);
    row("label_MoxBackPicture", "QLabel", "Interface", 10, 277, 1044, 150);
    row("label_Interface_Asio", "QLabel", "Interface", 700, 477, 341, 30);
    row("label_Interface_Halvik", "QLabel", "Interface", 741, 469, 300, 16);
    row("label_Interface_App", "QLabel", "Interface", 741, 454, 300, 16);

    // Output page: selectors and arrows step 25 pixels per line output.
    for (int n = 1; n <= 8; ++n) {
        // The arrow keeps two pixels below its selector: line output 8 has the selector at 166 +
        // 25 * 7 = 341 and the arrow at 343.
        row(QStringLiteral("cB_LineOut%1").arg(n), "QComboBox", "Output", 748,
            166 + 25 * (n - 1), 94, 15);
        row(QStringLiteral("label_LineOut%1Arrow").arg(n), "QLabel", "Output", 343,
            168 + 25 * (n - 1), 330, 17);
    }
    row("pB_ToStereoBus", "QPushButton", "Output", 0, 419, 400, 80);
    row("cB_ToStereoBus", "QCheckBox", "Output", 170, 395, 181, 16);
    row("label_OutputSettingModeDisp", "QLabel", "Output", 665, 10, 200, 18);
}

void TestForm::geometry()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QWidget *w = wid(name);
    QVERIFY(w);
    // The class name is compared as text because a cast would accept any derived class, and a
    // plain label in place of a promoted one would go unnoticed in the picture and text tests.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
    QVERIFY(w->parentWidget());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), rect);
}

// Pairs 3-4 to 15-16 repeat pair 1-2 object for object; only the pictures
// of the select buttons and the width of label_LevelMeter16 differ.
void TestForm::pairsRepeatPairOne()
{
    // Direct children only, so parts that a widget creates inside itself are not compared. The 46
    // are 27 on the page of single channels and 19 on the linked page.
    const QList<QWidget *> pageOne = ui->mono1_2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
        + ui->stereo1_2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(pageOne.size(), 46);
    // Pair 1-2 is in the list too and is compared with itself; for the other seven the name of the
    // partner is derived by counterpart().
    for (const Pair &p : kPairs) {
        for (QWidget *a : pageOne) {
            const QString name = counterpart(a->objectName(), p.odd);
            QVERIFY2(!name.isEmpty(), qPrintable(a->objectName()));
            QWidget *b = wid(name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(QString::fromLatin1(b->metaObject()->className()),
                     QString::fromLatin1(a->metaObject()->className()));
            // The parent is mapped by the same rule, so an object that sits on the wrong page of
            // the right pair is caught: the partner of a child of stereo1_2 must be a child of
            // stereo5_6 for odd 5.
            QCOMPARE(b->parentWidget()->objectName(),
                     counterpart(a->parentWidget()->objectName(), p.odd));
            QRect expected = a->geometry();
            if (name == QLatin1String("label_LevelMeter16"))
                expected.setWidth(1);
            QCOMPARE(b->geometry(), expected);
            QCOMPARE(b->styleSheet(), a->styleSheet());
            if (auto *la = qobject_cast<QLabel *>(a)) {
                auto *lb = qobject_cast<QLabel *>(b);
                QCOMPARE(lb->alignment(), la->alignment());
                // Checks that a picture is present on both or on neither, which also works without
                // the resource tree; the pixels are compared just when the pictures can be loaded.
                QCOMPARE(lb->pixmap(Qt::ReturnByValue).isNull(), la->pixmap(Qt::ReturnByValue).isNull());
                if (haveImages)
                    QCOMPARE(labelImage(lb), labelImage(la));
            }
            if (auto *ba = qobject_cast<QPushButton *>(a)) {
                auto *bb = qobject_cast<QPushButton *>(b);
                QCOMPARE(bb->isCheckable(), ba->isCheckable());
                QCOMPARE(bb->isChecked(), ba->isChecked());
                QCOMPARE(bb->iconSize(), ba->iconSize());
                // The select buttons are left out because their pictures show the channel number
                // and so differ from pair to pair. For the other buttons the four slots are
                // compared one by one; a slot empty on both sides gives two null images, which are
                // equal.
                if (haveImages && !name.startsWith(QLatin1String("pB_Analog"))) {
                    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                        for (QIcon::State state : {QIcon::Off, QIcon::On})
                            QCOMPARE(iconImage(bb->icon(), mode, state),
                                     iconImage(ba->icon(), mode, state));
                }
            }
        }
    }
}

void TestForm::styleSheets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sheet");
    // In a style sheet the later declaration wins, so font-size: 12px replaces the 9pt of the
    // shorthand before it and the text keeps its pixel height at any screen resolution. Since the
    // sheets are compared as text, the order of the lines and the line breaks count as well.
    const QString single = "color: rgb(255, 170, 0);\nfont: 9pt \"Arial\";\nfont-size: 12px;";
    // The linked pages use another family and have no font-size line, so here the size in points
    // holds.
    const QString linked = "color: rgb(255, 170, 0);\nfont: 9pt \"MS UI Gothic\";";
    const QString pageButton = "background-color: rgba(255, 255, 255, 0);\n"
                               "background-image: url(:/Resource/trans.png);";
    // Ends in a line break, unlike the other shared sheets; the comparison needs it.
    const QString caption = "color: rgb(170, 170, 255);\nfont: 12pt \"Arial\";\nfont-size: 16px;\n";
    const QString credit = "background-image: url(:/Resource/trans.png);\ncolor: rgb(170, 170, 255);\n"
                           "font: 9pt \"Arial\";\nfont-size: 12px;";
    auto row = [](const char *name, const QString &sheet) {
        QTest::newRow(name) << QString::fromLatin1(name) << sheet;
    };
    row("MainWindow", "");
    row("stackedWidget", "background-color: rgba(255, 255, 255, 0);");
    row("Mixer", "background-image: url(:/Resource/Tessor_back-mixer_s.png);");
    row("Interface", "background-image: url(:/Resource/Tessor_back-interface.png);");
    row("Output", "background-image: url(:/Resource/Tessor_output_interface.png);");
    row("pB_ToInterfaceFromMixer", pageButton);
    row("pB_ToMixerFromInterface", pageButton);
    row("pB_ToInterfaceFromOutput", pageButton);
    row("sW_channel1_2", kTransparent);
    row("sW_channel15_16", kTransparent);
    row("mono1_2", "");
    row("mono1", "");
    row("pB_LinkOn1_2", "");
    row("pB_Phase1", "");
    row("label_faderKnob1", "");
    row("label_faderDisplay1", single);
    row("label_panDisplay2", single);
    row("pB_LinkOff1_2", kTransparent);
    row("st1_2", "");
    row("label_faderDisplay1_2", linked);
    row("label_panDisplay1_2_R", linked);
    row("sW_master", kTransparent);
    row("master", "");
    row("label_masterFaderDisplay", "color: rgb(255, 170, 0);\nbackground-image: url(:/Resource/trans.png);\n"
                                    "font: 9pt \"Arial\";\nfont-size: 12px;");
    row("label_masterFaderKnob", kTransparent);
    row("pB_masterMute", kTransparent);
    row("lineEdit_ch7", "background-image: url(:/Resource/trans.png);\nfont: 9pt \"Arial\";\nfont-size: 12px;");
    row("label_RatioKnob", kTransparent);
    row("label_RatioDisp", "background-image: url(:/Resource/trans.png);\ncolor: rgb(255, 170, 0);\n"
                           "font: 9pt \"Arial\";\nfont-size: 12px;");
    row("label_Equalizer", "background-image: url(:/Resource/trans.png);\ncolor: rgb(170, 170, 255);\n"
                           "font: 12pt \"Meiryo UI\";\nfont-size: 16px;");
    row("label_Compressor", "background-image: url(:/Resource/trans.png);\ncolor: rgb(170, 170, 255);\n"
                            "font: 12pt \"Meiryo UI\";\nfont-size: 15px;");
    row("pB_LowCutFilter", "");
    row("label_MixerModeDisp", "");
    row("label_GRMeter", "");
    row("widget", kTransparent);
    row("label_AudioPeformance", caption);
    row("label_IntSampleRate", caption);
    row("rB_MixerTrueBypass_on", caption);
    row("label_OrvaneURL", "background-image: url(:/Resource/trans.png);\nfont: 12pt \"Arial\";\nfont-size: 15px;");
    row("label_MoxBackPicture", kTransparent);
    row("label_Interface_Asio", credit);
    row("label_Interface_App", credit);
    row("label_InterfaceModeDisp", "");
    row("cB_LineOut5", "selection-background-color: rgb(0, 128, 255);\nbackground-color: rgb(0, 0, 0);\n"
                       "color: rgb(255, 255, 255);\nbackground-image: url(:/Resource/trans.png);\n"
                       "font: 8pt \"Arial\";\nfont-size: 10px;");
    row("label_LineOut5Arrow", kTransparent);
    row("pB_ToStereoBus", kTransparent);
    row("cB_ToStereoBus", "background-image: url(:/Resource/trans.png);\nfont: 9pt \"Meiryo UI\";\n"
                          "font-size: 11px;\ncolor: rgb(255, 255, 255);");
}

void TestForm::styleSheets()
{
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    QWidget *w = wid(name);
    QVERIFY(w);
    QCOMPARE(w->styleSheet(), sheet);
}

void TestForm::alignment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flags");
    // The flags are sums of one horizontal and one vertical value: 4 + 128 = 132 for centred, 2 +
    // 128 = 130 for right and centred, 1 + 64 = 65 for bottom left. The checks further down tie
    // the names to these numbers.
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;     // 132
    const int right = Qt::AlignRight | Qt::AlignVCenter;        // 130
    const int bottomLeft = Qt::AlignLeft | Qt::AlignBottom;     // 65
    const int topLeft = Qt::AlignLeft | Qt::AlignTop;
    const int plain = Qt::AlignLeft | Qt::AlignVCenter;         // QLabel's default
    QCOMPARE(centre, 132);
    QCOMPARE(right, 130);
    QCOMPARE(bottomLeft, 65);
    auto row = [](const char *name, int flags) { QTest::newRow(name) << QString::fromLatin1(name) << flags; };
    // The strip samples come from pair 3-4; pairsRepeatPairOne() compares the alignment of the
    // labels across the pairs.
    row("mono3", plain);
    row("st3_4", centre);
    row("master", centre);
    row("label_faderKnob3", centre);
    row("label_faderDisplay4", right);
    row("label_faderDisplay3_4", right);
    row("label_panKnob3_4_R", centre);
    row("label_panDisplay4", centre);
    row("label_LevelMeter3_4_L", bottomLeft);
    row("label_Peak4", bottomLeft);
    row("label_masterFaderDisplay", right);
    row("label_PeakMasterR", bottomLeft);
    row("label_LowMidQKnob", centre);
    row("label_LowMidQDisp", centre);
    row("label_Equalizer", topLeft);
    row("label_Compressor", topLeft);
    row("label_GRMeter", bottomLeft);
    row("label_MixerModeDisp", plain);
    row("lineEdit_ch9", centre);
    row("label_BufferSizeDisp", right);
    row("label_MoxBackPicture", centre);
    row("label_Interface_Halvik", right);
    row("label_DriverVersion", plain);
    row("label_LineOut2Arrow", plain);
}

void TestForm::alignment()
{
    QFETCH(QString, name);
    QFETCH(int, flags);
    QObject *o = obj(name);
    QVERIFY(o);
    // Read as a property because the rows mix labels and line edits, which have no common base
    // class with an alignment() method. An object without the property would give 0, a value that
    // no row expects.
    QCOMPARE(o->property("alignment").toInt(), flags);
}

void TestForm::labelPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    auto row = [](const QString &name, const QString &path) {
        QTest::newRow(qPrintable(name)) << name << (":/Resource/" + path);
    };
    // The first, a middle and the last channel stand for the sixteen; the full comparison is made
    // in pairsRepeatPairOne().
    for (int ch : {1, 8, 16}) {
        row(QStringLiteral("mono%1").arg(ch), "track/Tessor_track.png");
        row(QStringLiteral("label_faderKnob%1").arg(ch), "track/Feder.png");
        row(QStringLiteral("label_panKnob%1").arg(ch), "track/PAN.png");
        row(QStringLiteral("label_LevelMeter%1").arg(ch), "track/Meter.png");
        row(QStringLiteral("label_Peak%1").arg(ch), "track/Peak.png");
    }
    for (const char *k : {"1_2", "9_10"}) {
        const QString p = QString::fromLatin1(k);
        row("st" + p, "track/Tessor_LINK.png");
        row("label_faderKnob" + p, "track/Feder.png");
        row("label_panKnob" + p + "_L", "track/PAN.png");
        row("label_LevelMeter" + p + "_R", "track/Meter.png");
        row("label_Peak" + p + "_L", "track/Peak.png");
    }
    row("master", "track/Tessor_master.png");
    row("label_masterFaderKnob", "track/Feder_master.png");
    row("label_LevelMeterMasterL", "track/Meter.png");
    row("label_PeakMasterR", "track/Peak.png");
    // Each editor knob starts on its own frame.
    const QPair<const char *, int> frames[] = {
        {"HighGain", 1200}, {"HighMidGain", 1200}, {"LowMidGain", 1200}, {"LowGain", 1200},
        {"HighFreq", 1130}, {"HighMidFreq", 1100}, {"LowMidFreq", 900}, {"LowFreq", 800},
        {"HighMidQ", 1030}, {"LowMidQ", 1030}, {"Threshold", 1700}, {"Ratio", 700},
        {"Gain", 700}, {"Attack", 700}, {"Release", 700}};
    // The number picks the frame the knob shows at the start: "Ratio" with 700 expects
    // track/knob_s/knob-s_700.png on label_RatioKnob.
    for (const auto &f : frames)
        row(QStringLiteral("label_%1Knob").arg(f.first),
            QStringLiteral("track/knob_s/knob-s_%1.png").arg(f.second));
    row("label_GRMeter", "track/GR_passive.png");
    row("label_MixerModeDisp", "track/mode/mode_audio-interface.png");
    row("label_InterfaceModeDisp", "track/mode/mode_audio-interface.png");
    row("label_OutputSettingModeDisp", "track/mode/mode_audio-interface.png");
    row("label_MoxBackPicture", "Rear.png");
    // One picture per line output, in the same order as the starting choice of the selectors in
    // lineOutItems(): outputs 1 and 2 belong to the master sides, and output 3 shows "cp-3" while
    // its selector stands on "COMPUTER 3".
    const char *arrows[] = {"master-L", "master-R", "cp-3", "cp-4", "cp-5", "cp-6", "cp-7", "cp-8"};
    for (int n = 1; n <= 8; ++n)
        row(QStringLiteral("label_LineOut%1Arrow").arg(n),
            QStringLiteral("arow_Tessor/arrow_Tessor_%1.png").arg(arrows[n - 1]));
}

void TestForm::labelPictures()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    if (!haveImages)
        QSKIP("the resource tree is not built yet");
    auto *label = qobject_cast<QLabel *>(obj(name));
    QVERIFY(label);
    const QImage expected = fileImage(path);
    // Must come before the comparison: a missing file gives a null image, and a label that failed
    // to load the same file would be null too, so the two would compare equal.
    QVERIFY2(!expected.isNull(), qPrintable(path));
    QCOMPARE(labelImage(label), expected);
}

// Every picture the form names is in the resource tree: label pictures,
// icon files and style-sheet backgrounds.
void TestForm::everyPictureExists()
{
    if (!haveImages)
        QSKIP("the resource tree is not built yet");
    // Captures what stands between "url(" and the next closing bracket; a sheet may hold several.
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    QSet<QString> urls;
    // Counts the labels that are meant to have a picture, so that a label dropped from the form is
    // noticed and not just one that lost its picture. The 68 bars and peaks in the sum below are
    // two kinds times 34: 16 single channels, 16 linked sides and 2 for the master.
    int pictures = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        auto it = url.globalMatch(w->styleSheet());
        while (it.hasNext())
            urls.insert(it.next().captured(1));
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString n = label->objectName();
            // Qt's classes start with Q, the promoted ones do not. Of the promoted labels just the
            // two graphs have no picture; for plain labels the name decides, because most of them
            // show text.
            const bool ownClass = label->metaObject()->className()[0] != 'Q';
            const bool graph = n == QLatin1String("label_Equalizer") || n == QLatin1String("label_Compressor");
            const bool carriesPicture = ownClass ? !graph
                : (n.startsWith(QLatin1String("label_LevelMeter")) || n.startsWith(QLatin1String("label_Peak"))
                   || n.endsWith(QLatin1String("ModeDisp")) || n.endsWith(QLatin1String("Arrow"))
                   || n == QLatin1String("label_GRMeter") || n == QLatin1String("label_MoxBackPicture"));
            if (carriesPicture) {
                QVERIFY2(!label->pixmap(Qt::ReturnByValue).isNull(), qPrintable(n));
                ++pictures;
            }
        }
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            if (b->objectName().startsWith(QLatin1String("pB_To")) && b->objectName() != QLatin1String("pB_ToStereoBus"))
                continue; // page buttons carry no icon
            // One filled slot out of four is enough here. Which slots have to be filled, and with
            // what, is checked by buttonIcons().
            bool any = false;
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                for (QIcon::State state : {QIcon::Off, QIcon::On})
                    any = any || !b->icon().availableSizes(mode, state).isEmpty();
            QVERIFY2(any, qPrintable(b->objectName()));
        }
    }
    // 25 plates, 25 faders, 32 pan knobs, 15 dial knobs, 68 bars and peaks,
    // three banners, eight arrows, the gain-reduction meter and the rear panel.
    QCOMPARE(pictures, 25 + 25 + 32 + 15 + 68 + 3 + 8 + 1 + 1);
    // The set holds each address once, however many sheets use it. Loading the image finds a file
    // that is missing as well as one that cannot be read.
    for (const QString &u : qAsConst(urls))
        QVERIFY2(!QImage(u).isNull(), qPrintable(u));
}

void TestForm::buttonIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files"); // normal off, normal on, disabled off, disabled on
    QTest::addColumn<QSize>("iconSize");
    // An empty name stays empty and does not get the folder in front, because buttonIcons() reads
    // it as "this slot must have no picture".
    auto row = [](const QString &name, const QStringList &files, QSize size) {
        QStringList paths;
        for (const QString &f : files)
            paths << (f.isEmpty() ? QString() : ":/Resource/" + f);
        QTest::newRow(qPrintable(name)) << name << paths << size;
    };
    const QString t = QStringLiteral("trans.png");
    // The usual set of a strip button: transparent when off, its lit face when on, and one
    // disabled face for both states. lit("EQ", true) gives trans.png, track/EQ.png and twice
    // track/EQ_disable.png; lit("SOLO", false) leaves the last two slots empty.
    auto lit = [&](const char *face, bool disabled) {
        const QString on = QStringLiteral("track/%1.png").arg(face);
        const QString dis = disabled ? QStringLiteral("track/%1_disable.png").arg(face) : QString();
        return QStringList{t, on, dis, dis};
    };
    row("pB_Phase1", lit("PHASE", true), QSize(50, 13));
    row("pB_Phase7_8_R", lit("PHASE", true), QSize(50, 13));
    row("pB_EQ2", lit("EQ", true), QSize(50, 13));
    row("pB_EQ13_14", lit("EQ", true), QSize(50, 13));
    row("pB_Comp9", lit("COMP", true), QSize(50, 13));
    row("pB_Comp5_6", lit("COMP", true), QSize(50, 13));
    row("pB_Solo12", lit("SOLO", false), QSize(50, 13));
    row("pB_Solo1_2", lit("SOLO", false), QSize(50, 13));
    row("pB_Mute16", lit("MUTE", false), QSize(50, 13));
    row("pB_Mute15_16", lit("MUTE", false), QSize(50, 13));
    row("pB_masterMute", lit("MUTE", false), QSize(50, 13));
    for (int ch : {1, 10, 16})
        row(QStringLiteral("pB_Analog%1").arg(ch),
            {QStringLiteral("track/select/Analog%1_0.png").arg(ch),
             QStringLiteral("track/select/Analog%1_1.png").arg(ch), "", ""},
            QSize(50, 15));
    // Object names join the pair with an underscore and the files with a hyphen: pB_Analog11_12
    // shows Analog11-12_LINK_0.png when off and the file ending in 1 when on.
    for (int odd : {1, 11, 15})
        row("pB_Analog" + pairKey(odd),
            {QStringLiteral("track/select_LINK/Analog%1-%2_LINK_0.png").arg(odd).arg(odd + 1),
             QStringLiteral("track/select_LINK/Analog%1-%2_LINK_1.png").arg(odd).arg(odd + 1), "", ""},
            QSize(84, 15));
    // A link button has a picture for the checked state alone. It is visible from the start
    // because both link buttons of a pair start checked, see initialStates().
    row("pB_LinkOn1_2", {"", "track/LINK_0.png", "", ""}, QSize(60, 20));
    row("pB_LinkOn11_12", {"", "track/LINK_0.png", "", ""}, QSize(60, 20));
    row("pB_LinkOff3_4", {"", "track/LINK_1.png", "", ""}, QSize(60, 20));
    row("pB_LowCutFilter", {"track/LCF_off.png", "track/LCF_on.png", "", ""}, QSize(31, 14));
    // The button starts disabled and checked, which is the slot left empty here, so QIcon draws on
    // one of the other slots for it.
    row("pB_ToStereoBus", {"ComputerOut_OFF.png", "trans.png", "ComputerOut_OFF.png", ""}, QSize(400, 80));
}

void TestForm::buttonIcons()
{
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    QFETCH(QSize, iconSize);
    auto *b = qobject_cast<QPushButton *>(obj(name));
    QVERIFY(b);
    // Stands before the skip, as the icon size can be checked without any picture.
    QCOMPARE(b->iconSize(), iconSize);
    if (!haveImages)
        QSKIP("the resource tree is not built yet");
    const QIcon icon = b->icon();
    // In the order of the file lists built in buttonIcons_data(); the two are matched by index.
    const QPair<QIcon::Mode, QIcon::State> cells[] = {{QIcon::Normal, QIcon::Off},
                                                      {QIcon::Normal, QIcon::On},
                                                      {QIcon::Disabled, QIcon::Off},
                                                      {QIcon::Disabled, QIcon::On}};
    for (int i = 0; i < 4; ++i) {
        // iconImage() returns null for a slot with nothing registered, where QIcon::pixmap() alone
        // would supply a substitute and hide the empty slot.
        const QImage got = iconImage(icon, cells[i].first, cells[i].second);
        if (files.at(i).isEmpty()) {
            QVERIFY2(got.isNull(), qPrintable(QStringLiteral("slot %1 should be empty").arg(i)));
        } else {
            const QImage want = fileImage(files.at(i));
            // Tells a missing file apart from a wrong picture in the failure message.
            QVERIFY2(!want.isNull(), qPrintable(files.at(i)));
            QVERIFY2(got == want, qPrintable(QStringLiteral("slot %1: %2").arg(i).arg(files.at(i))));
        }
    }
}

// A disabled EQ button shows its disabled face whether checked or not; a
// disabled solo button has none and shows its normal face greyed.
void TestForm::disabledButtonsShowTheirDisabledFace()
{
    if (!haveImages)
        QSKIP("the resource tree is not built yet");
    // Here the pixmap is asked for the way a button does it when painting, so the fallbacks of
    // QIcon take part, unlike in buttonIcons().
    const QSize s(50, 13);
    const QIcon eq = ui->pB_EQ1->icon();
    const QImage eqDisabled = fileImage(QStringLiteral(":/Resource/track/EQ_disable.png"));
    QCOMPARE(normalized(eq.pixmap(s, QIcon::Disabled, QIcon::Off).toImage()), eqDisabled);
    QCOMPARE(normalized(eq.pixmap(s, QIcon::Disabled, QIcon::On).toImage()), eqDisabled);
    QCOMPARE(normalized(eq.pixmap(s, QIcon::Normal, QIcon::On).toImage()),
             fileImage(QStringLiteral(":/Resource/track/EQ.png")));
    const QIcon solo = ui->pB_Solo1->icon();
    const QImage soloLit = fileImage(QStringLiteral(":/Resource/track/SOLO.png"));
    const QImage greyed = normalized(solo.pixmap(s, QIcon::Disabled, QIcon::On).toImage());
    QVERIFY(!greyed.isNull());
    // With no disabled picture registered, QIcon derives one from the lit face. How the style
    // greys it is left open; it just has to exist and to differ from the original.
    QVERIFY(greyed != soloLit);
}

void TestForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    auto row = [](const QString &name, const QString &text) {
        QTest::newRow(qPrintable(name)) << name << text;
    };
    // Short for the full-width colon in the caption rows below.
    const QString c = kFullColon;
    row("MainWindow", "ORVANE Mox-Tessor Settings Panel");
    for (int s = 1; s <= 10; ++s) {
        row(QStringLiteral("actionSave_%1").arg(s), "Save");
        row(QStringLiteral("actionLoad_%1").arg(s), "Load");
        row(QStringLiteral("actionRename_%1").arg(s), "Rename");
        row(QStringLiteral("menuSceneMemory%1").arg(s), QStringLiteral("SceneMemory%1").arg(s));
    }
    row("actionSettings_Reset", "Initialize");
    row("actionMinimize", "Minimize");
    row("actionClose", "Close");
    row("actionInitialize_Memory", "Initialize Memory");
    row("actionUpdate", "Update");
    row("actionProduct_Information", "Product Information");
    row("actionFAQs", "FAQs");
    row("menuFile", "View");
    row("menuSceneMemory", "SceneMemory");
    row("menuHelp", "Help");
    row("menuORVANE_Website", "ORVANE Website");

    for (int ch = 1; ch <= 16; ++ch) {
        const QString n = QString::number(ch);
        // Two blanks before the unit on single channels and on the master, one blank on the linked
        // pages below. The comparison is exact, so the difference has to stay.
        row("label_faderDisplay" + n, "0  dB");
        row("label_panDisplay" + n, "C");
        row("lineEdit_ch" + n, "");
        // Rows that expect an empty text make sure that labels showing a picture have no text
        // besides.
        for (const char *blank : {"mono", "label_faderKnob", "label_panKnob", "label_LevelMeter", "label_Peak"})
            row(QString::fromLatin1(blank) + n, "");
    }
    for (const Pair &p : kPairs) {
        const QString k = pairKey(p.odd);
        row("label_faderDisplay" + k, "0 dB");
        row("label_panDisplay" + k + "_L", "C");
        row("label_panDisplay" + k + "_R", "C");
        for (const char *blank : {"st", "label_faderKnob"})
            row(QString::fromLatin1(blank) + k, "");
        for (const char *blank : {"label_panKnob", "label_LevelMeter", "label_Peak"})
            for (const char *side : {"_L", "_R"})
                row(QString::fromLatin1(blank) + k + side, "");
    }
    row("label_masterFaderDisplay", "0  dB");
    row("label_masterFaderKnob", "");
    row("master", "");

    const QPair<const char *, const char *> editor[] = {
        {"HighGain", "0"},   {"HighMidGain", "0"},  {"LowMidGain", "0"},  {"LowGain", "0"},
        {"HighFreq", "5.0k"}, {"HighMidFreq", "1.2k"}, {"LowMidFreq", "300"}, {"LowFreq", "80"},
        {"HighMidQ", "1.00"}, {"LowMidQ", "1.00"},  {"Threshold", "0"},   {"Ratio", "1.0:1"},
        {"Gain", "0"},       {"Attack", "2"},      {"Release", "10"}};
    for (const auto &e : editor) {
        row(QStringLiteral("label_%1Disp").arg(e.first), QString::fromLatin1(e.second));
        row(QStringLiteral("label_%1Knob").arg(e.first), "");
    }
    row("label_Equalizer", "");
    row("label_Compressor", "");
    row("label_GRMeter", "");
    row("label_MixerModeDisp", "");

    row("label_AudioPeformance", "Buffer Size " + c);
    row("label_BufferSizeDisp", "256 Samples");
    row("label_DriverVersion", "Software Version " + c);
    row("label_IntDriverVersion", "");
    row("label_FirmVersion", "Firmware Version " + c);
    row("label_IntFirmVersion", "");
    row("label_Device", "Device " + c);
    row("label_IntDevice", "");
    row("label_SampleRate", "Sample Rate " + c);
    row("label_IntSampleRate", "");
    // The blank after the colon belongs to the text; onlySixTextsLeaveAscii() expects it on this
    // one label alone.
    row("label_MixerTrueBypass", "Mixer True Bypass " + c + " ");
    row("rB_MixerTrueBypass_on", "ON");
    row("rB_MixerTrueBypass_off", "OFF");
    row("label_MoxBackPicture", "");
    // The other two credit lines and the web link have no row here; creditLines() and
    // webLinkOpensBrowser() check what they have to look like.
    row("label_Interface_App", "ORVANE Mox-Tessor Settings Panel");
    row("label_InterfaceModeDisp", "");

    for (int n = 1; n <= 8; ++n)
        row(QStringLiteral("label_LineOut%1Arrow").arg(n), "");
    row("cB_ToStereoBus", "Computer out to Stereo BUS");
    row("label_OutputSettingModeDisp", "");
}

void TestForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QObject *o = obj(name);
    QVERIFY(o);
    QCOMPARE(textOf(o), text);
}

// Each non-empty text goes through the translate lookup under "MainWindow",
// empty ones do not; the title comes first, then the actions, and the menu
// titles last.
void TestForm::textsAreLookedUpOnceUnderMainWindow()
{
    // 38 is the title plus the 37 actions, 14 is the number of menus. The size check keeps the
    // index arithmetic below inside the list and makes sure that the head and the tail do not
    // overlap.
    QVERIFY(lookups.size() > 38 + 14);
    for (const Lookup &l : qAsConst(lookups)) {
        QCOMPARE(l.context, QByteArray("MainWindow"));
        QVERIFY(!l.source.isEmpty());
        QVERIFY(!l.disambiguation);
        // -1 is what a lookup without a plural count passes.
        QCOMPARE(l.n, -1);
    }
    QCOMPARE(lookups.first().source, QStringLiteral("ORVANE Mox-Tessor Settings Panel"));
    const QList<QObject *> record = recordObjects(*ui);
    // Entry 0 is the title, so action i is expected at 1 + i. The source can be compared with the
    // text the action shows now because the recording translator translated nothing.
    for (int i = 0; i < 37; ++i)
        QCOMPARE(lookups.at(1 + i).source, qobject_cast<QAction *>(record.at(i))->text());
    // The menus fill the record from 546 to 559, and their titles are expected in that order in
    // the last 14 lookups: with i = 0 the record gives menuFile, with i = 13 menuORVANE_Website.
    for (int i = 0; i < 14; ++i)
        QCOMPARE(lookups.at(lookups.size() - 14 + i).source,
                 qobject_cast<QMenu *>(record.at(546 + i))->title());
}

void TestForm::onlySixTextsLeaveAscii()
{
    // Both lists are filled in record order, and the expected lists have to be written in the same
    // order.
    QStringList nonAscii, trailingBlank;
    for (QObject *o : recordObjects(*ui)) {
        const QString t = textOf(o);
        for (QChar ch : t)
            if (ch.unicode() > 0x7f) {
                // One such character is enough; leaving the loop keeps an object from being listed
                // twice.
                nonAscii << o->objectName();
                break;
            }
        if (t.endsWith(QLatin1Char(' ')))
            trailingBlank << o->objectName();
        // An ampersand would be taken as a mnemonic mark in menus and buttons.
        QVERIFY2(!t.contains(QLatin1Char('&')), qPrintable(o->objectName()));
        // The actions are no widgets and are skipped here; actions() makes the same checks for
        // them.
        if (auto *w = qobject_cast<QWidget *>(o)) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(o->objectName()));
            QVERIFY2(w->statusTip().isEmpty(), qPrintable(o->objectName()));
            QVERIFY2(w->whatsThis().isEmpty(), qPrintable(o->objectName()));
        }
    }
    QCOMPARE(nonAscii, QStringList({"label_AudioPeformance", "label_DriverVersion",
                                    "label_FirmVersion", "label_Device", "label_SampleRate",
                                    "label_MixerTrueBypass"}));
    QCOMPARE(trailingBlank, QStringList({"label_MixerTrueBypass"}));
}

void TestForm::everyPushButtonIsBlank()
{
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    // 152 strip buttons, 16 link buttons, 6 page buttons, the master mute, the low cut and the
    // stereo bus button. Their faces come from icons or from the page background, so a text of
    // their own would be drawn on top of the design.
    QCOMPARE(buttons.size(), 177);
    for (QPushButton *b : buttons) {
        QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        QVERIFY2(!b->isFlat(), qPrintable(b->objectName()));
        QVERIFY2(b->shortcut().isEmpty(), qPrintable(b->objectName()));
    }
}

void TestForm::lineOutItems()
{
    const QStringList items{"MASTER L",   "MASTER R",   "COMPUTER 1", "COMPUTER 2", "COMPUTER 3",
                            "COMPUTER 4", "COMPUTER 5", "COMPUTER 6", "COMPUTER 7", "COMPUTER 8"};
    // Start index per selector. The two master entries take 0 and 1, so "COMPUTER 3" has index 4:
    // outputs 3 to 8 start on the computer channel of the same number, and computer channels 1 and
    // 2 are not chosen by any of them.
    const int initial[] = {0, 1, 4, 5, 6, 7, 8, 9};
    for (int n = 1; n <= 8; ++n) {
        auto *box = window->findChild<QComboBox *>(QStringLiteral("cB_LineOut%1").arg(n));
        QVERIFY(box);
        QStringList got;
        for (int i = 0; i < box->count(); ++i)
            got << box->itemText(i);
        QCOMPARE(got, items);
        QCOMPARE(box->currentIndex(), initial[n - 1]);
        QCOMPARE(box->font().family(), QStringLiteral("Arial"));
        QVERIFY(!box->font().bold());
        // 50 is the normal weight on the scale of Qt 5.
        QCOMPARE(box->font().weight(), 50);
    }
    QCOMPARE(ui->cB_LineOut1->currentText(), QStringLiteral("MASTER L"));
    QCOMPARE(ui->cB_LineOut3->currentText(), QStringLiteral("COMPUTER 3"));
}

// The credit and rights lines are ours to word, but each is one plain line.
void TestForm::creditLines()
{
    const QString asio = ui->label_Interface_Asio->text();
    const QString rights = ui->label_Interface_Halvik->text();
    QVERIFY(!asio.trimmed().isEmpty());
    QVERIFY(rights.contains(QLatin1String("Halvik")));
    // Asks for a year from 1900 to 2099 that stands as a word of its own, without fixing which
    // one.
    QVERIFY(rights.contains(QRegularExpression(QStringLiteral("\\b(19|20)\\d\\d\\b"))));
    for (const QString &t : {asio, rights}) {
        QVERIFY(!t.contains(QLatin1Char('\n')));
        // A label decides by this same test whether to treat its text as HTML, so a stray tag
        // would change how the line is drawn.
        QVERIFY(!Qt::mightBeRichText(t));
    }
}

// Describes the form before anything has been clicked. It has to run before the tests that use the
// controls, and after the window was shown, since one check asks for real visibility.
void TestForm::initialStates()
{
    // Pages and stacks.
    QCOMPARE(ui->stackedWidget->currentWidget(), ui->Mixer);
    for (const Pair &p : kPairs) {
        const QString k = pairKey(p.odd);
        auto *stack = window->findChild<QStackedWidget *>("sW_channel" + k);
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->currentWidget()->objectName(), "mono" + k);
        QCOMPARE(stack->widget(1)->objectName(), "stereo" + k);
        // Both link buttons start checked, the one on each page of the stack, because the checked
        // state is the one that has a picture.
        for (const QString &link : {"pB_LinkOn" + k, "pB_LinkOff" + k}) {
            auto *b = window->findChild<QPushButton *>(link);
            QVERIFY(b->isCheckable());
            QVERIFY(b->isChecked());
        }
    }
    QCOMPARE(ui->sW_master->currentWidget(), ui->master_ch);
    // The current page of the master stack is the second one; the first is an empty placeholder
    // without children.
    QCOMPARE(ui->sW_master->widget(0), ui->master_dummy);
    QVERIFY(ui->master_dummy->children().isEmpty());
    // isVisible() is true only if each parent up to the window is shown too, so this also confirms
    // that the Mixer page and the filled master page are in front.
    QVERIFY(ui->master->isVisible());

    // Strip buttons: checkable and unchecked, every one enabled.
    static const QRegularExpression strip(
        QStringLiteral("^pB_(Analog|Phase|EQ|Comp|Solo|Mute)(\\d+(_\\d+(_[LR])?)?)$"));
    int stripButtons = 0;
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        // The pattern takes single channels ("pB_EQ1"), pairs ("pB_EQ1_2") and sides
        // ("pB_Phase1_2_L"). Link, page and master buttons do not match and are checked apart.
        if (!strip.match(b->objectName()).hasMatch())
            continue;
        ++stripButtons;
        QVERIFY2(b->isCheckable() && !b->isChecked() && b->isEnabled(), qPrintable(b->objectName()));
    }
    // A pair has 19: six kinds for two channels make 12, and the linked page adds five shared
    // buttons and a phase button for each side. Eight pairs give 152.
    QCOMPARE(stripButtons, 8 * 19);
    QVERIFY(ui->pB_masterMute->isCheckable() && !ui->pB_masterMute->isChecked());

    // Page buttons are plain invisible push buttons.
    for (const char *n : {"pB_ToInterfaceFromMixer", "pB_ToOutputFromMixer", "pB_ToMixerFromInterface",
                          "pB_ToOutputFromInterface", "pB_ToMixerFromOutput", "pB_ToInterfaceFromOutput"}) {
        auto *b = window->findChild<QPushButton *>(n);
        QVERIFY(!b->isCheckable());
        QVERIFY(b->icon().isNull());
    }

    // Editor.
    QVERIFY(!ui->pB_LowCutFilter->isCheckable());
    QVERIFY(!ui->pB_LowCutFilter->isChecked());
    QCOMPARE(ui->label_GRMeter->height(), 0);
    QVERIFY(ui->label_GRMeter->isEnabled());
    QCOMPARE(ui->label_Equalizer->font().family(), QStringLiteral("Meiryo UI"));
    QCOMPARE(ui->label_Equalizer->font().weight(), 50);
    QVERIFY(!ui->label_Equalizer->font().italic());

    // Interface page.
    QVERIFY(!ui->rB_MixerTrueBypass_on->isChecked());
    QVERIFY(ui->rB_MixerTrueBypass_off->isChecked());
    QCOMPARE(ui->hS_BufferSize->orientation(), Qt::Horizontal);
    QCOMPARE(ui->hS_BufferSize->minimum(), 0);
    QCOMPARE(ui->hS_BufferSize->maximum(), 5);
    QCOMPARE(ui->hS_BufferSize->singleStep(), 1);
    QCOMPARE(ui->hS_BufferSize->value(), 2);
    // The position can differ from the value while a slider is dragged without tracking; at rest
    // both must agree.
    QCOMPARE(ui->hS_BufferSize->sliderPosition(), 2);
    // With this set the label opens the link through QDesktopServices by itself;
    // webLinkOpensBrowser() relies on it.
    QVERIFY(ui->label_OrvaneURL->openExternalLinks());
    QCOMPARE(ui->gridLayout->spacing(), 6);
    QCOMPARE(ui->gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(ui->gridLayout->parentWidget(), ui->layoutWidget);
    // Captions on the left, the fields for their values on the right, row by row.
    const char *grid[4][2] = {{"label_DriverVersion", "label_IntDriverVersion"},
                              {"label_FirmVersion", "label_IntFirmVersion"},
                              {"label_Device", "label_IntDevice"},
                              {"label_SampleRate", "label_IntSampleRate"}};
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 2; ++col) {
            QLayoutItem *item = ui->gridLayout->itemAtPosition(r, col);
            QVERIFY(item && item->widget());
            QCOMPARE(item->widget()->objectName(), QString::fromLatin1(grid[r][col]));
            // itemAtPosition() also returns an item that merely reaches into the cell from a
            // neighbour, so the spans are asked for separately.
            int row, column, rowSpan, columnSpan;
            ui->gridLayout->getItemPosition(ui->gridLayout->indexOf(item->widget()), &row, &column,
                                            &rowSpan, &columnSpan);
            QCOMPARE(rowSpan, 1);
            QCOMPARE(columnSpan, 1);
            // No alignment means that the item fills its cell.
            QCOMPARE(int(item->alignment()), 0);
            QCOMPARE(item->widget()->font().family(), QStringLiteral("Arial"));
        }
    // These stand on the Interface page, which is not in front, so isVisible() would be false.
    // isHidden() tells whether a widget was hidden by itself. The casts give the list one common
    // type.
    for (QWidget *w : {static_cast<QWidget *>(ui->label_AudioPeformance), static_cast<QWidget *>(ui->hS_BufferSize),
                       static_cast<QWidget *>(ui->label_BufferSizeDisp), static_cast<QWidget *>(ui->label_Interface_Asio)})
        QVERIFY(!w->isHidden());

    // Output page.
    QVERIFY(ui->cB_ToStereoBus->isChecked());
    // The button starts checked like the box cB_ToStereoBus next to it, but disabled, so that a
    // click on it does nothing.
    QVERIFY(ui->pB_ToStereoBus->isCheckable());
    QVERIFY(ui->pB_ToStereoBus->isChecked());
    QVERIFY(!ui->pB_ToStereoBus->isEnabled());
    // The arrows have the default left alignment. A label mirrors left and right when its layout
    // runs from right to left, so the picture ends up at the right edge.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label_LineOut%1Arrow").arg(n))->layoutDirection(),
                 Qt::RightToLeft);
}

void TestForm::nameFields()
{
    for (int ch = 1; ch <= 16; ++ch) {
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("lineEdit_ch%1").arg(ch));
        QVERIFY(field);
        QCOMPARE(field->maxLength(), 6);
        QVERIFY(!field->hasFrame());
        // Takes focus by a click and not by the Tab key; the walk further down tests it.
        QCOMPARE(field->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(field->alignment(), Qt::AlignCenter);
        QCOMPARE(field->font().family(), QStringLiteral("Arial"));
        QCOMPARE(field->font().weight(), 50);
        QVERIFY(!field->font().bold() && !field->font().italic());
    }

    // A seventh character is refused.
    ui->lineEdit_ch5->clear();
    // Seven characters against a limit of six: the final "1" is dropped and the six typed before
    // it stay.
    QTest::keyClicks(ui->lineEdit_ch5, QStringLiteral("Guitar1"));
    QCOMPARE(ui->lineEdit_ch5->text(), QStringLiteral("Guitar"));
    // Puts the field back to the empty text it started with.
    ui->lineEdit_ch5->clear();

    // Tab never lands in a name field; a click does.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    ui->lineEdit_ch1->clearFocus();
    // The walk needs a known start on a widget that is no name field.
    ui->pB_Mute1->setFocus(Qt::OtherFocusReason);
    // The Mixer page shows 108 push buttons in its starting state: 13 on each of the eight
    // single-channel pages, two page buttons, the master mute and the low cut. 300 steps are well
    // above that, so the walk does not end short of the page's last button.
    for (int i = 0; i < 300; ++i) {
        // Asked anew on each turn, since the Tab of the turn before has moved the focus, and the
        // next key has to go to the widget that holds it now.
        QWidget *f = QApplication::focusWidget();
        QVERIFY(f);
        QVERIFY2(!qobject_cast<QLineEdit *>(f), qPrintable(f->objectName()));
        QTest::keyClick(f, Qt::Key_Tab);
    }
    QTest::mouseClick(ui->lineEdit_ch3, Qt::LeftButton);
    QTRY_VERIFY(ui->lineEdit_ch3->hasFocus());
    ui->lineEdit_ch3->clearFocus();
}

void TestForm::trueBypassRadiosExcludeEachOther()
{
    // The radio buttons are on the Interface page, which has to be in front before they can be
    // clicked.
    ui->stackedWidget->setCurrentIndex(1);
    // A radio button accepts clicks on its indicator and text, not on the blank rest. The point
    // near the left edge hits the indicator, where the default, the middle of the widget, might
    // miss with a text as short as "ON".
    QTest::mouseClick(ui->rB_MixerTrueBypass_on, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    QVERIFY(ui->rB_MixerTrueBypass_on->isChecked());
    QVERIFY(!ui->rB_MixerTrueBypass_off->isChecked());
    QTest::mouseClick(ui->rB_MixerTrueBypass_off, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    QVERIFY(!ui->rB_MixerTrueBypass_on->isChecked());
    QVERIFY(ui->rB_MixerTrueBypass_off->isChecked());
    // The two exclude each other because they share a parent. A third one would join that group
    // unnoticed.
    QCOMPARE(window->findChildren<QRadioButton *>().size(), 2);
    // The tests that follow click on the Mixer page again.
    ui->stackedWidget->setCurrentIndex(0);
}

void TestForm::lowCutDoesNotLatch()
{
    QSignalSpy clicked(ui->pB_LowCutFilter, &QPushButton::clicked);
    QTest::mouseClick(ui->pB_LowCutFilter, Qt::LeftButton);
    // The click must arrive as a signal once and leave no state behind: the button is not
    // checkable, so the shown state has to come from elsewhere.
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!ui->pB_LowCutFilter->isChecked());
}

void TestForm::stackingOrder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("order");
    // Builds the expected order of a linked page: the plate at the bottom, then the controls, then
    // the meters on top. "#" stands for the pair key, so "pB_LinkOff#" becomes "pB_LinkOff3_4" for
    // odd 3. The copy is needed because replace() changes the string it is called on.
    auto linked = [](int odd, const QStringList &middle, const QStringList &meters) {
        const QString k = pairKey(odd);
        QStringList out{"st" + k};
        for (const QString &m : middle)
            out << QString(m).replace(QLatin1String("#"), k);
        for (const QString &m : meters)
            out << QString(m).replace(QLatin1String("#"), k);
        return out;
    };
    const QStringList inCreation{"pB_LinkOff#", "pB_EQ#", "pB_Comp#", "pB_Solo#", "pB_Mute#",
                                 "pB_Phase#_L", "pB_Phase#_R", "pB_Analog#", "label_faderKnob#",
                                 "label_faderDisplay#", "label_panKnob#_L", "label_panKnob#_R",
                                 "label_panDisplay#_L", "label_panDisplay#_R"};
    // From pair 5-6 on, the sampled pairs have the same order as the first one except that the
    // link button comes after the other controls.
    QStringList linkOffMoved = inCreation;
    linkOffMoved.removeFirst();
    linkOffMoved << "pB_LinkOff#";
    // Pair 3-4 differs from the others: the select button and the fader knob come last among the
    // controls, hence above the pan displays. linkedFaderKnobOverPanDisplay() checks the visible
    // effect of that.
    const QStringList pair34{"pB_LinkOff#", "pB_EQ#", "pB_Comp#", "pB_Solo#", "pB_Mute#",
                             "pB_Phase#_L", "pB_Phase#_R", "label_faderDisplay#", "label_panKnob#_L",
                             "label_panKnob#_R", "label_panDisplay#_L", "label_panDisplay#_R",
                             "pB_Analog#", "label_faderKnob#"};
    const QString barL = "label_LevelMeter#_L", barR = "label_LevelMeter#_R";
    const QString peakL = "label_Peak#_L", peakR = "label_Peak#_R";
    // The order of bars and peaks is given pair by pair, as it follows no common rule: 5-6 has a
    // peak below the two bars and the other one above.
    QTest::newRow("stereo1_2") << "stereo1_2" << linked(1, inCreation, {barL, barR, peakL, peakR});
    QTest::newRow("stereo3_4") << "stereo3_4" << linked(3, pair34, {barR, barL, peakR, peakL});
    QTest::newRow("stereo5_6") << "stereo5_6" << linked(5, linkOffMoved, {peakL, barR, barL, peakR});
    QTest::newRow("stereo7_8") << "stereo7_8" << linked(7, linkOffMoved, {barR, barL, peakR, peakL});
    QTest::newRow("stereo9_10") << "stereo9_10" << linked(9, linkOffMoved, {peakR, peakL, barR, barL});
    QTest::newRow("stereo15_16") << "stereo15_16" << linked(15, linkOffMoved, {peakL, peakR, barR, barL});
    // Page 0 raises nothing: creation order is the stacking order.
    QTest::newRow("mono3_4") << "mono3_4"
                             << QStringList{"mono3", "mono4", "pB_LinkOn3_4", "pB_Phase3", "pB_Phase4",
                                            "pB_EQ3", "pB_EQ4", "pB_Comp3", "pB_Comp4", "pB_Solo3",
                                            "pB_Solo4", "pB_Mute3", "pB_Mute4", "label_faderKnob3",
                                            "label_faderKnob4", "label_faderDisplay3", "label_faderDisplay4",
                                            "label_panKnob3", "label_panDisplay3", "label_panDisplay4",
                                            "label_panKnob4", "pB_Analog3", "pB_Analog4",
                                            "label_LevelMeter3", "label_LevelMeter4", "label_Peak4",
                                            "label_Peak3"};
    QTest::newRow("Interface") << "Interface"
                               << QStringList{"widget", "pB_ToMixerFromInterface", "pB_ToOutputFromInterface",
                                              "label_InterfaceModeDisp", "label_OrvaneURL",
                                              "label_MoxBackPicture", "label_Interface_Asio",
                                              "label_Interface_Halvik", "label_Interface_App"};
    QTest::newRow("master_ch") << "master_ch"
                               << QStringList{"master", "label_masterFaderDisplay", "label_masterFaderKnob",
                                              "pB_masterMute", "label_LevelMeterMasterL",
                                              "label_LevelMeterMasterR", "label_PeakMasterL",
                                              "label_PeakMasterR"};
}

void TestForm::stackingOrder()
{
    QFETCH(QString, page);
    QFETCH(QStringList, order);
    QWidget *w = wid(page);
    QVERIFY(w);
    // The lists run from bottom to top, as childNames() returns them.
    QCOMPARE(childNames(w), order);
}

// On the linked page of 3-4 the fader knob at its top stands over the left
// pan display; on every other pair the display stands over the knob.
void TestForm::linkedFaderKnobOverPanDisplay_data()
{
    QTest::addColumn<int>("odd");
    QTest::addColumn<bool>("knobOnTop");
    for (const Pair &p : kPairs)
        QTest::newRow(qPrintable(pairKey(p.odd))) << p.odd << (p.odd == 3);
}

void TestForm::linkedFaderKnobOverPanDisplay()
{
    QFETCH(int, odd);
    QFETCH(bool, knobOnTop);
    const QString k = pairKey(odd);
    QWidget *page = wid("stereo" + k);
    QWidget *knob = wid("label_faderKnob" + k);
    QWidget *display = wid("label_panDisplay" + k + "_L");
    const QPoint start = knob->pos();
    // At 35, 144 the knob covers columns 35 to 54 and rows 144 to 173; the display covers 20 to 49
    // and 140 to 159. The point 40, 150 probed next lies in both, so childAt() returns whichever
    // is on top. The linked page need not be in front for that.
    knob->move(35, 144);
    QWidget *top = page->childAt(40, 150);
    // Moved back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the knob would stay displaced for the tests that follow.
    knob->move(start);
    QCOMPARE(top, knobOnTop ? knob : display);
}

// The Mixer page's own children stack in record order, except that the EQ
// graph and then the compressor graph are raised last.
void TestForm::mixerPageOrder()
{
    QStringList expected;
    for (QObject *o : recordObjects(*ui))
        if (o->parent() == ui->Mixer && o->isWidgetType())
            expected << o->objectName();
    // In record order: a page button, eight stacks, the other page button, the master stack, 30
    // knobs and displays, 16 name fields, the compressor graph, and last the mode banner, the
    // equalizer graph, the low cut and the reduction meter.
    QCOMPARE(expected.size(), 1 + 8 + 1 + 1 + 30 + 16 + 1 + 4);
    // removeAll() returns how many it took out, so this checks that the name was there once and at
    // the same time clears it for its new place at the end.
    QCOMPARE(expected.removeAll(QStringLiteral("label_Equalizer")), 1);
    QCOMPARE(expected.removeAll(QStringLiteral("label_Compressor")), 1);
    expected << QStringLiteral("label_Equalizer") << QStringLiteral("label_Compressor");
    QCOMPARE(childNames(ui->Mixer), expected);
}

// No two direct children of the Mixer page share a pixel, so their order
// shows nowhere; on the Interface page only the credit lines touch.
void TestForm::pageChildrenDoNotOverlap()
{
    auto overlaps = [](const QWidget *page) {
        QStringList out;
        // Siblings share one coordinate system, so their geometries can be compared directly. The
        // inner loop starts after i, which looks at each couple once and names the lower one
        // first.
        const QList<QWidget *> kids = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                if (kids[i]->geometry().intersects(kids[j]->geometry()))
                    out << kids[i]->objectName() + QLatin1Char('/') + kids[j]->objectName();
        return out;
    };
    QCOMPARE(overlaps(ui->Mixer), QStringList());
    QCOMPARE(overlaps(ui->Interface),
             QStringList({"label_Interface_Asio/label_Interface_Halvik",
                          "label_Interface_Halvik/label_Interface_App"}));
    QCOMPARE(overlaps(ui->Output), QStringList());
}

void TestForm::fontsAreSubstituted_data()
{
    // The right-hand names are the faces expected to be used in place of the families the form
    // asks for. They have to be installed on the machine that runs the test.
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("face");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Meiryo UI") << "Meiryo UI" << "IPAPGothic";
    QTest::newRow("MS UI Gothic") << "MS UI Gothic" << "IPAPGothic";
    QTest::newRow("Lucida Grande") << "Lucida Grande" << "DejaVu Sans";
}

void TestForm::fontsAreSubstituted()
{
    QFETCH(QString, family);
    QFETCH(QString, face);
    // QFontInfo reports the face that is really used. QFont::family() would return the name that
    // was asked for, which is what initialStates() and nameFields() compare.
    QCOMPARE(QFontInfo(QFont(family, 12)).family(), face);
}

// The form's own faces, set as fonts and through style sheets.
void TestForm::formFontsAreSubstituted()
{
    QWidget *samples[] = {ui->lineEdit_ch1, ui->label_Equalizer, ui->label_faderDisplay1_2,
                          ui->label_HighGainDisp, ui->cB_ToStereoBus};
    const char *faces[] = {"Liberation Sans", "IPAPGothic", "IPAPGothic", "Liberation Sans", "IPAPGothic"};
    for (int i = 0; i < 5; ++i) {
        // A font from a style sheet is applied when the widget is polished, which normally happens
        // when it is first shown. Some of these are on pages that have not been in front, so it is
        // forced here.
        samples[i]->ensurePolished();
        QCOMPARE(QFontInfo(samples[i]->font()).family(), QString::fromLatin1(faces[i]));
    }
}

// Chinese update texts are drawn with the Chinese face, Japanese ones with
// the Japanese face, whichever family the window asks for.
void TestForm::cjkFaceFollowsLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    const QString zh = QString::fromUtf8("\u8bbe\u7f6e\u9762\u677f\u7684\u6700\u65b0\u7248\u672c\u5df2\u7ecf\u53d1\u5e03");
    const QString ja = QString::fromUtf8("\u6700\u65b0\u7248\u304c\u30ea\u30ea\u30fc\u30b9\u3055\u308c\u307e\u3057\u305f");
    // The application's own default family is tested along with two fixed ones. Three families and
    // two languages make six rows.
    const QString appFamily = QGuiApplication::font().family();
    for (const QString &family : {QStringLiteral("Arial"), QStringLiteral("Lucida Grande"), appFamily}) {
        QTest::newRow(qPrintable("zh " + family)) << QLocale(QLocale::Chinese, QLocale::China) << family << zh
                                                  << "WenQuanYi Micro Hei";
        QTest::newRow(qPrintable("ja " + family)) << QLocale(QLocale::Japanese, QLocale::Japan) << family << ja
                                                  << "IPAPGothic";
    }
}

void TestForm::cjkFaceFollowsLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(QString, face);
    // Switches the substitutions to the language of the row; this acts on the whole process and is
    // undone below.
    installFontSubstitutions(locale);
    // Fonts already laid out keep their faces; a size of its own per row
    // makes this a fresh font.
    static int pixelSize = 20;
    QFont font(family);
    font.setPixelSize(pixelSize++);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    // The layout gives at least one glyph run per face it used, so the list shows any character
    // that was taken from another font.
    for (const QGlyphRun &run : layout.glyphRuns())
        faces << run.rawFont().familyName().toLower();
    // Back to the state set in initTestCase(), and before the comparison, since a failure there
    // would leave the function.
    installFontSubstitutions(QLocale(QLocale::English));
    faces.removeDuplicates();
    // With duplicates removed one name must remain. If some characters came from a second face,
    // the joined list has two names and the failure message shows both.
    QCOMPARE(faces.join(QLatin1Char(',')), face.toLower());
}

// The link is the maker's address both as target and as shown text, and a
// click on it goes to the desktop's browser without any slot of ours.
void TestForm::webLinkOpensBrowser()
{
    const QString html = ui->label_OrvaneURL->text();
    QVERIFY(html.startsWith(QLatin1String("<html>")));
    // The label's HTML is read by Qt's own rich-text parser, so link, colour and size are checked
    // as they take effect and not by their spelling in the source.
    QTextDocument doc;
    doc.setHtml(html);
    QCOMPARE(doc.blockCount(), 1);
    QString href;
    int anchors = 0;
    // A fragment is a run of text in one format. A link whose look changed half-way would give two
    // fragments and fail the count of anchors below.
    for (QTextBlock::iterator it = doc.firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isAnchor()) {
            ++anchors;
            href = f.anchorHref();
            QCOMPARE(f.fontUnderline(), true);
            QCOMPARE(f.foreground().color(), QColor(QStringLiteral("#aaaaff")));
            QCOMPARE(f.property(QTextFormat::FontPixelSize).toInt(), 16);
        }
    }
    QCOMPARE(anchors, 1);
    // The plain text of the whole document equals the target, so there is no other text around the
    // link and it shows where it leads.
    QCOMPARE(doc.toPlainText(), href);
    const QUrl url(href);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QVERIFY(!url.host().isEmpty());
    // The whole address shows in the label.
    ui->label_OrvaneURL->ensurePolished();
    // The width depends on the font, so the document gets the one the label really uses. The
    // margin goes to zero because the default one would be added on both sides and is not part of
    // the text.
    doc.setDefaultFont(ui->label_OrvaneURL->font());
    doc.setDocumentMargin(0);
    QVERIFY2(doc.idealWidth() <= ui->label_OrvaneURL->width(), qPrintable(QString::number(doc.idealWidth())));

    // Sends addresses with this scheme to openUrl(), so that no browser starts during the test;
    // the plain http scheme is caught as well.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    ui->stackedWidget->setCurrentIndex(1);
    // The label is 21 high, which gives the point 20, 10: near the left edge and at half height,
    // where the address is drawn.
    const QPoint onText(20, ui->label_OrvaneURL->height() / 2);
    QTest::mousePress(ui->label_OrvaneURL, Qt::LeftButton, Qt::NoModifier, onText);
    QTest::mouseRelease(ui->label_OrvaneURL, Qt::LeftButton, Qt::NoModifier, onText);
    QTRY_COMPARE(openedUrls.size(), 1);
    QCOMPARE(openedUrls.first(), url);
    // The handlers apply to the whole process and point to this object, so they are taken out once
    // the click has been checked.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ui->stackedWidget->setCurrentIndex(0);
}

// Pictures of the three pages for a person to look at: set MOX_FORM_SHOTS
// to a folder (best under xvfb-run with QT_QPA_PLATFORM=xcb).
void TestForm::screenshots()
{
    const QString dir = qEnvironmentVariable("MOX_FORM_SHOTS");
    if (dir.isEmpty())
        QSKIP("MOX_FORM_SHOTS is not set");
    // Creates missing parent folders too and succeeds if the folder is already there.
    QVERIFY(QDir().mkpath(dir));
    const char *names[] = {"mixer", "interface", "output"};
    for (int i = 0; i < 3; ++i) {
        ui->stackedWidget->setCurrentIndex(i);
        // Lets the page switch and its layout take effect before the picture is taken.
        QCoreApplication::processEvents();
        // Both values are filled in with one call, so a percent sign in the folder name is not
        // taken for a placeholder. The first file is form-mixer.png; the picture shows the whole
        // window with the menu bar.
        QVERIFY(window->grab().save(QStringLiteral("%1/form-%2.png").arg(dir, names[i])));
    }
    ui->stackedWidget->setCurrentIndex(0);
}

// Creates the application first and the test object after it, so the window is destroyed while the
// application still exists. The include below it is needed because a class with Q_OBJECT is
// defined in this source file itself.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
