// The main window as a whole: start-up page, geometry, menus and the
// Interface page. The window keeps static state, so every case runs in a
// process of its own (see CMakeLists.txt).

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QSettings>
#include <QStackedWidget>
#include <QUrl>
#include <QtTest>

#include "datamanager.h"
#include "defines.h"
#include "mainwindow.h"
#include "testtiming.h"
#include "ui_mainwindow.h"
#include "updatesettings.h"

namespace {

// Filled by collectWarnings and read once the handler is gone. It sits at file level because a Qt
// message handler is a plain function that cannot carry an object of its own.
QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << msg;
}

void storeValue(const QString &key, const QVariant &value)
{
    // The object is destroyed on return, which writes the value out, so a window built afterwards
    // finds it in the file.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
    s.setIniCodec("UTF-8");
    s.setValue(key, value);
}

QVariant storedValue(const QString &key)
{
    // A missing key gives an invalid QVariant, whose toString() is empty.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
    s.setIniCodec("UTF-8");
    return s.value(key);
}

} // namespace

// QDesktopServices calls a URL handler as a slot by name, so catching links takes a QObject with a
// slot that accepts a QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        // The update checker asks its host for the update document when the
        // window is built; point it at a closed local port.
        storePortSetting("Update", "Host", "127.0.0.1:1");
    }

    void startPage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        // An invalid QVariant means that nothing is stored. The row comes first because startPage
        // never removes the key, so on a shared settings folder a later place would find another
        // row's value.
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("mixer") << QVariant(0) << 0;
        QTest::newRow("interface") << QVariant(1) << 1;
        QTest::newRow("output") << QVariant(2) << 2;
        // Stored values 0 to 2 select that page. 157 and 3, the first value past them, must both
        // come up as page 0.
        QTest::newRow("marker") << QVariant(157) << 0;
        QTest::newRow("outOfRange") << QVariant(3) << 0;
    }

    void startPage()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        if (stored.isValid())
            storeValue("Panel/MainWindowPanel", stored);
        MainWindow w;
        QCOMPARE(w.ui->stackedWidget->currentIndex(), shown);
        QCOMPARE(w.ui->label_IntDriverVersion->text(), SOFTWARE_VERSION);
    }

    // Building the window connects several hundred signals by hand and by
    // name and loads every picture: none of that may warn.
    void buildsWithoutWarnings()
    {
        // Installed before the window is built, so warnings from its constructor count. The inner
        // block destroys the window while the handler is still in place, so its destructor is
        // covered too.
        qInstallMessageHandler(collectWarnings);
        {
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, testtime::defaultWait()));
        }
        qInstallMessageHandler(nullptr);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void withoutUnit()
    {
        MainWindow w;
        QCOMPARE(w.ui->label_IntDevice->text(), QString("No Device"));
        QCOMPARE(w.ui->label_IntFirmVersion->text(), QString("No Device"));
        // The window is never shown here, so isVisible() would be false for any child. isHidden()
        // tells whether the control itself was hidden.
        QVERIFY(w.ui->label_BufferSizeDisp->isHidden());
        QVERIFY(w.ui->hS_BufferSize->isHidden());
        QVERIFY(w.ui->label_Interface_Asio->isHidden());
    }

    // Run under unitsim-run with --firmware-version 258 --build 48
    // --product-name "Mox-Tessor".
    void withUnit()
    {
        MainWindow w;
        QCOMPARE(w.ui->label_IntDevice->text(), QString("Mox-Tessor"));
        // Version 258 is shown as 2.58 and build 48 is padded to four digits, 0048.
        QCOMPARE(w.ui->label_IntFirmVersion->text(), QString("2.58 0048"));
    }

    void updateEntry()
    {
        storeValue("Update/SoftDialog", "2.11 0050");
        storeValue("Update/FirmDialog", "1.03 0008");
        MainWindow w;
        QVERIFY(!w.ui->actionUpdate->isEnabled());
        w.ui->actionUpdate->setEnabled(true);
        // Calling by name reaches the slot whatever its access, and gives false if no such slot
        // exists.
        QVERIFY(QMetaObject::invokeMethod(&w, "doUpdate"));
        QVERIFY(!w.ui->actionUpdate->isEnabled());
        // Passes whether the key was removed or set to an empty text.
        QCOMPARE(storedValue("Update/SoftDialog").toString(), QString());
        QCOMPARE(storedValue("Update/FirmDialog").toString(), QString());
    }

    void helpPages_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("site");
        QTest::newRow("japanese") << QLocale::Japanese << "https://orvane.jp";
        QTest::newRow("english") << QLocale::English << "https://orvane.com";
        // Stands for a language that is neither Japanese nor English: it gets the same site as
        // English.
        QTest::newRow("german") << QLocale::German << "https://orvane.com";
    }

    void helpPages()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, site);
        // Set before the window is built, so the language holds from its constructor on.
        QLocale::setDefault(QLocale(language));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        MainWindow w;
        w.ui->actionProduct_Information->trigger();
        w.ui->actionFAQs->trigger();
        // Taken off before the comparisons, because a failing QCOMPARE returns at once and would
        // skip it.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0], QUrl(site + "/product/mox-tessor/top"));
        QCOMPARE(catcher.urls[1], QUrl(site + "/product/mox-tessor/faqs"));
    }

    // The two halves run as separate processes on one settings folder.
    void geometrySave()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, testtime::defaultWait()));
        w.move(123, 77);
        // A window system may apply a move late, so the position is polled. The window must then
        // store it by itself, as nothing here asks it to save.
        QTRY_COMPARE(w.pos(), QPoint(123, 77));
    }

    void geometryRestore()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, testtime::defaultWait()));
        QCOMPARE(w.pos(), QPoint(123, 77));
        // geometrySave only moves the window, so this is the size it had without any resize.
        QCOMPARE(w.size(), QSize(1044, 527));
    }

    // The window's own meta-object: 488 slots and no signals, the scene
    // operations among the private slots.
    void slotsAndSignals()
    {
        const QMetaObject &mo = MainWindow::staticMetaObject;
        int slotCount = 0;
        int signalCount = 0;
        // Starting at methodOffset() leaves out the methods inherited from the base classes.
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            const QMetaMethod m = mo.method(i);
            slotCount += m.methodType() == QMetaMethod::Slot;
            signalCount += m.methodType() == QMetaMethod::Signal;
        }
        QCOMPARE(slotCount, 488);
        QCOMPARE(signalCount, 0);
        for (const char *slot : {"saveSceneMemory(uchar)", "loadSceneMemory(uchar)",
                                 "setSceneMemoryTitle(QString)", "loadSceneName()"}) {
            const int i = mo.indexOfSlot(slot);
            // indexOfSlot also searches the base classes and gives -1 when nothing matches; this
            // bound rejects both an inherited slot and a missing one.
            QVERIFY2(i >= mo.methodOffset(), slot);
            QCOMPARE(mo.method(i).access(), QMetaMethod::Private);
        }
    }

    void closeFromMenu()
    {
        MainWindow w;
        w.show();
        // Without this wait, the check for an invisible window could pass before it ever appeared.
        QVERIFY(QTest::qWaitForWindowExposed(&w, testtime::defaultWait()));
        w.ui->actionClose->trigger();
        QTRY_VERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
