// The update windows and their texts: the information box form, the texts
// of every box in the system language, and, end to end against a local
// HTTPS server, the document arriving by itself, the download window with
// its Cancel button, and the error box.
#include <QJsonDocument>
#include <QJsonObject>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datamanager.h"
#include "testtiming.h"
#include "updatesettings.h"
#include "updatesoftware.h"
#include "updatetestkit.h"
#include "updatetexts.h"
#include "updatewindows.h"

using namespace updtest;

DataManager dm;

namespace {

// Software 2.11 is above the panel's 2.10 and is offered; firmware 0.0 is never newer, so no
// firmware box gets in the way. Both languages get the same address, so the locale does not change
// what is downloaded.
QString documentFor(const QString &softwareAddress, const QJsonObject &messages = {})
{
    QJsonObject v{{"mac_software_version_major", 2},
                  {"mac_software_version_minor", 11},
                  {"firmware_version_major", 0},
                  {"firmware_version_minor", 0},
                  {"mac_software_url_en", softwareAddress},
                  {"mac_software_url_ja", softwareAddress}};
    // Left out when empty, so the software box is the only one unless a case asks for news.
    if (!messages.isEmpty())
        v.insert("messages", messages);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Mox-Tessor_version1", v}}).toJson());
}

// A named pipe that notes whether anyone opened it for reading: a writer
// thread waits in open() until a reader comes, then writes a little and
// closes, so no reader is ever stuck; it serves every reader until stopped.
class WatchedPipe
{
public:
    // The path is kept as bytes for the system calls. If the pipe cannot be made no thread starts,
    // and made() lets the test fail before it relies on the result.
    explicit WatchedPipe(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_writer = std::thread([this] {
                while (!m_stopping) {
                    // Opening a pipe for writing blocks until somebody opens it for reading. That
                    // is the whole detection: getting past this line with a descriptor means a
                    // reader came.
                    const int fd = open(m_path.constData(), O_WRONLY);
                    if (fd < 0)
                        break;
                    if (m_stopping) {
                        close(fd); // our own reader from stop(), gone already
                        break;
                    }
                    // Noted before writing, so a reader that leaves at once and makes the write
                    // fail is still counted.
                    m_opened = true;
                    // A valid style rule, since some cases offer the pipe as a style sheet. The
                    // terminating zero is not sent.
                    const char text[] = "p { color: red }";
                    (void)!write(fd, text, sizeof text - 1);
                    // Gives the reader its end of file; otherwise it would wait for more.
                    close(fd);
                }
                // Set on every way out of the loop, a failed open included, because stop() keeps
                // trying until it sees this.
                m_done = true;
            });
    }
    ~WatchedPipe() { stop(); }
    bool made() const { return m_made; }
    // Ends the writer (by opening the pipe ourselves until it has seen us)
    // and tells whether anyone else had opened it.
    bool stop()
    {
        // False if the thread never ran or was joined before, so calling stop() by hand and again
        // from the destructor is harmless.
        if (m_writer.joinable()) {
            // Has to be set before the pipe is opened below, or the writer would take our own
            // opening for a foreign reader.
            m_stopping = true;
            while (!m_done) {
                // Without blocking, this returns at once even when no writer waits. It is repeated
                // because a single try can fall between two steps of the writer, which would then
                // go into its open() and wait for ever.
                const int fd = open(m_path.constData(), O_RDONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
                std::this_thread::yield();
            }
            m_writer.join();
        }
        return m_opened;
    }

private:
    QByteArray m_path;
    // A plain bool is enough: it is written before the thread starts. The three flags below are
    // shared between the running threads and have to be atomic.
    bool m_made = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_done{false};
    // Has to be joined before it is destroyed, as destroying a running std::thread ends the
    // program; the destructor sees to it through stop().
    std::thread m_writer;
};

// Notes every address handed to the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by its name, which newsLinkOpensOnlyHttps() hands to QDesktopServices as the text
    // "open". Renaming it or changing its parameter compiles but records nothing.
    void open(const QUrl &url) { opened << url; }
};

// Clicks the first link of a text browser where it is drawn.
bool clickFirstLink(QTextBrowser *browser)
{
    // Goes through the document block by block and fragment by fragment until one carries a link.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) {
                QTextCursor c(browser->document());
                // One character into the link, so the point lies on its text and not on its left
                // edge. In "Read more here" the link starts at 5 and the cursor goes to 6, between
                // the m and the o.
                c.setPosition(it.fragment().position() + 1);
                const QPoint at = browser->cursorRect(c).center();
                // cursorRect() gives viewport coordinates, so the click has to go to the viewport
                // and not to the browser widget around it.
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                return true;
            }
    return false;
}

} // namespace

// The text and form cases look at the tables and a bare box. The others start an UpdateSoftware
// against a local HTTPS server that init() makes anew for each row: routes are set first, then the
// updater is created, and ModalWatcher deals with modal boxes while the test waits in the event
// loop.
class TestUpdateWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textTable_data();
    void textTable();
    void rowChoice_data();
    void rowChoice();
    void informationBoxForm();
    void boxesSpeakTheSystemLanguage_data();
    void boxesSpeakTheSystemLanguage();
    void documentArrivesAndCancelIsSilent();
    void failedDownloadShowsTheErrorBox_data();
    void failedDownloadShowsTheErrorBox();
    void unknownSizeShowsABusyBar();
    void newsLoadsNothing_data();
    void newsLoadsNothing();
    void newsLinkOpensOnlyHttps_data();
    void newsLinkOpensOnlyHttps();

private:
    TestCertificate cert;
    // New for each row, so requests() lists only what that row caused. It has to outlive the
    // updater.
    HttpsServer *server = nullptr;
    UpdateSoftware *updater = nullptr;
};

void TestUpdateWindows::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    Q_INIT_RESOURCE(resources);
#endif
    cert = TestCertificate::make();
    // One certificate serves the whole run. Without adding it here, the TLS check would refuse the
    // local server and no document would arrive.
    UpdateInformation::setExtraCaCertificates({cert.certificate});
    // A reader that leaves a watched pipe early must not end the test.
    signal(SIGPIPE, SIG_IGN);
}

void TestUpdateWindows::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    dm.setDoNotUpdateSoftDialog(QString());
    dm.setDoNotUpdateInfoDialog(QString());
    server = new HttpsServer(cert);
    QVERIFY(server->isListening());
    // Written before any updater exists, because an updater fetches its document by itself from
    // the host set at that time.
    storePortSetting("Update", "Host", server->hostSetting());
}

void TestUpdateWindows::cleanup()
{
    // The updater goes first, while the server its thread may still be talking to exists. Only
    // then are held connections dropped and the server deleted.
    delete updater;
    updater = nullptr;
    server->dropStalled();
    delete server;
    server = nullptr;
    QCOMPARE(shownBoxCount(), 0);
}

void TestUpdateWindows::textTable_data()
{
    // row picks the language in trans, field the text in the pointer list of textTable(). Together
    // the rows visit all seven languages, so the error text check there covers each of them.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // The version number is appended directly to this label, so a lost blank would give
    // "Version:2.10".
    QTest::newRow("English version label keeps its blank") << 0 << 6 << "Current Version: ";
    QTest::newRow("English heading") << 0 << 8
                                     << "<font size=+1><b>The newest version of the Settings Panel has been "
                                        "released.</b></font><br>";
    QTest::newRow("French blank before the colon") << 1 << 7 << QString::fromUtf8("Dernière version : ");
    QTest::newRow("Spanish later") << 2 << 3 << QString::fromUtf8("Actualizar más tarde");
    QTest::newRow("German news title with en dash") << 3 << 10 << QString::fromUtf8("ORVANE \u2013 Neueste Informationen");
    QTest::newRow("Italian downloading") << 4 << 12 << "<b>Scaricamento</b>";
    QTest::newRow("Japanese update now") << 5 << 2 << QString::fromUtf8("今すぐアップデートする");
    QTest::newRow("Chinese label without blank") << 6 << 6 << QString::fromUtf8("目前版本\uFE30");
    QTest::newRow("Chinese title") << 6 << 5 << QString::fromUtf8("ORVANE更新信息");
}

void TestUpdateWindows::textTable()
{
    QFETCH(int, row);
    QFETCH(int, field);
    QFETCH(QString, text);
    const Translation &t = trans[row];
    // The order of this list defines the field numbers used in the rows: 0 is ok, 6 the current
    // version label, 12 the downloading text. A new entry belongs at the end, or the rows have to
    // be renumbered.
    const QString *fields[] = {&t.ok, &t.cancel, &t.updateNow, &t.updateLater, &t.doNotShow,
                               &t.updateInfoTitle, &t.currentVersionLabel, &t.latestVersionLabel,
                               &t.softwareReleasedText, &t.firmwareReleasedText, &t.latestInfoTitle,
                               &t.downloadErrorText, &t.downloadingText};
    QCOMPARE(*fields[field], text);
    // Every error text carries sixteen blanks after its second line break.
    const QString err = t.downloadErrorText;
    // The inner search finds the first break, the outer one starts just after its first character
    // and so finds the second.
    const int second = err.indexOf("<br>", err.indexOf("<br>") + 1);
    // The tag is 4 characters long, so the blanks start at second + 4 and the next character is at
    // second + 20. Together with the check below, this allows exactly sixteen.
    QCOMPARE(err.mid(second + 4, 17), QString(16, ' ') + err.at(second + 20));
    QVERIFY(err.at(second + 20) != ' ');
}

void TestUpdateWindows::rowChoice_data()
{
    // Only the language counts, not the country or script: French of Canada gets the French row,
    // Chinese of Taiwan the same one as any Chinese. A language without a row, such as Korean,
    // falls back to English, row 0.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("row");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << 0;
    QTest::newRow("French of Canada") << QLocale(QLocale::French, QLocale::Canada) << 1;
    QTest::newRow("Spanish of Mexico") << QLocale(QLocale::Spanish, QLocale::Mexico) << 2;
    QTest::newRow("German") << QLocale(QLocale::German) << 3;
    QTest::newRow("Italian") << QLocale(QLocale::Italian) << 4;
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese) << 5;
    QTest::newRow("Chinese of Taiwan") << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan) << 6;
    QTest::newRow("Korean") << QLocale(QLocale::Korean) << 0;
    QTest::newRow("Portuguese") << QLocale(QLocale::Portuguese) << 0;
}

void TestUpdateWindows::rowChoice()
{
    QFETCH(QLocale, locale);
    QFETCH(int, row);
    QCOMPARE(translationRow(locale.language()), row);
}

void TestUpdateWindows::informationBoxForm()
{
    // Made without an updater, so the title and captions are the form's own defaults; the updater
    // replaces them with translated texts later.
    InformationBox box;
    QCOMPARE(box.objectName(), QStringLiteral("InformationBox"));
    QCOMPARE(box.size(), QSize(570, 160));
    // Equal minimum and maximum sizes make the box impossible to resize, which the fixed positions
    // and the background picture depend on.
    QCOMPARE(box.minimumSize(), QSize(570, 160));
    QCOMPARE(box.maximumSize(), QSize(570, 160));
    QCOMPARE(box.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(box.okButton->text(), QStringLiteral("Update now"));
    QCOMPARE(box.noButton->text(), QStringLiteral("Update later"));
    QCOMPARE(box.dontShowCheckBox->text(), QStringLiteral("Do not show the same message again"));
    QVERIFY(!box.dontShowCheckBox->isChecked());
    // No close, minimise or maximise button: only the box's own buttons close it.
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(box.horizontalLayoutWidget->geometry(), QRect(10, 120, 551, 31));
    QCOMPARE(box.textMessage->parentWidget(), &box);
    QCOMPARE(box.textMessage->geometry(), QRect(90, 15, 461, 105));
    QCOMPARE(box.textMessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box.textMessage->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box.textMessage->frameShape(), QFrame::NoFrame);
    // A fully transparent base lets the background picture show through behind the text.
    QCOMPARE(box.textMessage->palette().color(QPalette::Active, QPalette::Base).alpha(), 0);
    QCOMPARE(box.textMessage->palette().color(QPalette::Disabled, QPalette::Base), QColor(240, 240, 240));
    // Left to right: spacer, the accepting button, the postponing one, the check box.
    QCOMPARE(box.horizontalLayout->indexOf(box.okButton), 1);
    QCOMPARE(box.horizontalLayout->indexOf(box.noButton), 2);
    QCOMPARE(box.horizontalLayout->indexOf(box.dontShowCheckBox), 3);
#ifdef MOX_HAVE_RESOURCES
    // The painted background is the box's picture.
    box.show();
    // This corner holds nothing but the picture: the text starts at x 90 and the button row at y
    // 120. Both images are brought to the same format, since images in different formats do not
    // compare reliably.
    const QImage shot = box.grab(QRect(0, 0, 80, 110)).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = QImage(":/Resource/update/info_570x160_icon.png").copy(0, 0, 80, 110).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!picture.isNull());
    QCOMPARE(shot, picture);
#endif
}

void TestUpdateWindows::boxesSpeakTheSystemLanguage_data()
{
    // row names the expected texts, site the link in the error box. Only Japanese leads to the
    // Japanese site; a language with its own texts, such as German, still gets the English one.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("site");
    QTest::newRow("English") << QLocale(QLocale::English) << 0 << "https://orvane.com";
    QTest::newRow("German") << QLocale(QLocale::German) << 3 << "https://orvane.com";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese) << 5 << "https://orvane.jp";
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese) << 6 << "https://orvane.com";
    QTest::newRow("Korean") << QLocale(QLocale::Korean) << 0 << "https://orvane.com";
}

void TestUpdateWindows::boxesSpeakTheSystemLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(int, row);
    QFETCH(QString, site);
    const Translation &t = trans[row];
    QLocale::setDefault(locale);
    updater = new UpdateSoftware();
    // Only an English message is given, so every language falls back to it and the news box can be
    // found by the same word in each row. The software box is found by its number, which is not
    // translated either.
    updater->saveInformation(documentFor("nowhere", QJsonObject{{"English", "news"}}));
    InformationBox *news = shownBox("news");
    InformationBox *software = shownBox("2.11");
    QVERIFY(news && software);
    QCOMPARE(news->windowTitle(), t.latestInfoTitle);
    QCOMPARE(news->okButton->text(), t.ok);
    QCOMPARE(news->dontShowCheckBox->text(), t.doNotShow);
    QCOMPARE(software->windowTitle(), t.updateInfoTitle);
    QCOMPARE(software->okButton->text(), t.updateNow);
    QCOMPARE(software->noButton->text(), t.updateLater);
    QCOMPARE(software->dontShowCheckBox->text(), t.doNotShow);
    // Heading, an empty line, then the two versions with their labels.
    QTextDocument expected;
    // Built from the same pieces and passed through a text document as well, so tags and line
    // breaks are turned into plain text alike on both sides. The heading already ends in a break;
    // the one added here makes the empty line.
    expected.setHtml(t.softwareReleasedText + "<br>" + t.currentVersionLabel + "2.10<br>" + t.latestVersionLabel + "2.11");
    QCOMPARE(software->textMessage->toPlainText(), expected.toPlainText());
    const QTextCharFormat heading = software->textMessage->document()->begin().begin().fragment().charFormat();
    QVERIFY(heading.font().bold());
    // The news box is modal. It is closed before the watcher is set up, so that the error box is
    // the only modal widget the watcher meets.
    news->okButton->click();

    // The error box of this language links to the maker's site.
    ModalWatcher watcher([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), t.updateInfoTitle);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->textFormat(), Qt::RichText);
        QCOMPARE(box->text(), t.downloadErrorText + "<a href=\"" + site + "\">" + site + "</a>");
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // Ends the modal box; the waits below depend on it.
        box->button(QMessageBox::Ok)->click();
    });
    software->okButton->click(); // "nowhere" is no https address: the download fails at once
    QTRY_COMPARE(watcher.handled(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestUpdateWindows::documentArrivesAndCancelIsSilent()
{
    // Both routes have to stand before the updater is made, since it asks for the document without
    // being told to.
    server->route(documentPath(), documentFor(server->base() + "/sw/Mox-Tessor.zip").toUtf8());
    // The last argument makes the server hold the second half back, so the download is certain to
    // be still running when Cancel is clicked.
    server->route("/sw/Mox-Tessor.zip", QByteArray(400000, 'z'), 200, true);
    // Any modal box would be closed and counted here, so a wrongly shown error box fails the count
    // at the end and does not block the test.
    ModalWatcher watcher([](QWidget *w) { w->close(); });
    updater = new UpdateSoftware();
    // Fetched by the update thread and offered without any help.
    QTRY_VERIFY(shownBox("2.11"));
    shownBox("2.11")->okButton->click();
    QTRY_VERIFY(downloadWindow());
    QWidget *window = downloadWindow();
    auto *cancel = window->findChild<QPushButton *>();
    auto *bar = window->findChild<QProgressBar *>();
    auto *label = window->findChild<QLabel *>();
    QVERIFY(cancel && bar && label);
    QCOMPARE(window->windowTitle(), trans[0].updateInfoTitle);
    QCOMPARE(window->size(), QSize(250, 100));
    QCOMPARE(label->text(), trans[0].downloadingText);
    QCOMPARE(cancel->text(), trans[0].cancel);
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    // Not modal, so the rest of the panel stays usable during a download, and the watcher does not
    // count this window.
    QCOMPARE(window->isModal(), false);
    // Cancel becomes usable with the first progress report, not before.
    if (bar->value() <= 0)
        QVERIFY(!cancel->isEnabled());
    QTRY_VERIFY(cancel->isEnabled());
    // The first report may come before one percent has arrived (a slow
    // build); the server holds the second half back, so 100 never shows.
    QTRY_VERIFY(bar->value() > 0);
    // Proof that the download is unfinished, so the click below cancels a live transfer.
    QVERIFY(bar->value() < 100);
    cancel->click();
    QTRY_VERIFY(!downloadWindow());
    QCOMPARE(watcher.handled(), 0); // no error box for a cancel
    QVERIFY(updater->querySoftUpdate());
    // The full list in order: one request for the document, one for the file, and none repeated
    // after the cancel.
    QCOMPARE(server->requests(), (QStringList{documentPath(), "/sw/Mox-Tessor.zip"}));
}

void TestUpdateWindows::failedDownloadShowsTheErrorBox_data()
{
    // None of these answers may pass for the file. The partial one is the closest: it is a success
    // status with ten bytes of body, but not a plain 200.
    QTest::addColumn<int>("status"); // 0: no route at all
    QTest::addColumn<QByteArray>("headers");
    QTest::newRow("not found") << 0 << QByteArray();
    QTest::newRow("redirect") << 302 << QByteArray("Location: /sw/elsewhere.zip\r\n");
    QTest::newRow("partial") << 206 << QByteArray("Content-Range: bytes 0-9/10\r\n");
    QTest::newRow("server error") << 500 << QByteArray();
}

void TestUpdateWindows::failedDownloadShowsTheErrorBox()
{
    QFETCH(int, status);
    QFETCH(QByteArray, headers);
    server->route(documentPath(), documentFor(server->base() + "/sw/missing.zip").toUtf8());
    if (status)
        server->route("/sw/missing.zip", "0123456789", status).headers = headers;
    // The redirect's target really exists, so following it would succeed and leave its path in the
    // request list, where the check at the end looks for it.
    server->route("/sw/elsewhere.zip", "0123456789");
    const QString workingFolder = QDir::currentPath();
    QStringList order;
    ModalWatcher watcher([&](QWidget *w) {
        // Notes at the moment the box appears whether the download window is still open. The
        // expected single entry means that the window closed first and that only one box came.
        order << (downloadWindow() ? "error box over download window" : "error box");
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::Ok)->click();
    });
    updater = new UpdateSoftware();
    QTRY_VERIFY(shownBox("2.11"));
    shownBox("2.11")->okButton->click();
    QTRY_COMPARE(watcher.handled(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(order, QStringList{"error box"});
    QVERIFY(updater->querySoftUpdate());
    QVERIFY(!server->requests().contains("/sw/elsewhere.zip"));
    // The answer was not taken for the download: a taken one would have
    // become the working folder before it failed to unpack.
    QCOMPARE(QDir::currentPath(), workingFolder);
}

void TestUpdateWindows::unknownSizeShowsABusyBar()
{
    server->route(documentPath(), documentFor(server->base() + "/sw/Mox-Tessor.zip").toUtf8());
    // No length: the body would end with the connection; the server
    // trickles half of it and holds.
    server->route("/sw/Mox-Tessor.zip", QByteArray(400000, 'z'), 200, true).sendLength = false;
    ModalWatcher watcher([](QWidget *w) { w->close(); });
    updater = new UpdateSoftware();
    QTRY_VERIFY(shownBox("2.11"));
    shownBox("2.11")->okButton->click();
    QTRY_VERIFY(downloadWindow());
    auto *cancel = downloadWindow()->findChild<QPushButton *>();
    auto *bar = downloadWindow()->findChild<QProgressBar *>();
    QVERIFY(cancel && bar);
    // The first report of received bytes makes the bar busy and Cancel usable.
    QTRY_VERIFY(cancel->isEnabled());
    // A Qt progress bar whose minimum and maximum are both 0 shows a moving busy mark instead of a
    // percentage, which is all that can be shown without a known size.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    cancel->click();
    QTRY_VERIFY(!downloadWindow());
    QCOMPARE(watcher.handled(), 0);
}

void TestUpdateWindows::newsLoadsNothing_data()
{
    // %1 is a named pipe, %2 its file address, %3 an image on the local server.
    QTest::addColumn<QString>("html");
    // Each row is one way for rich text to pull in something from outside, by path, by file
    // address or over the network, and as picture, background or style sheet.
    QTest::newRow("image by path") << "<img src=\"%1\">";
    QTest::newRow("image by file address") << "<img src=\"%2\">";
    // No pipe or server is involved here. Reading this device never ends, so an attempt would show
    // up as growing memory.
    QTest::newRow("image of a device") << "<img src=\"/dev/zero\"><img src=\"file:///dev/zero\">";
    QTest::newRow("remote image") << "<img src=\"%3\" width=\"20\" height=\"20\">";
    QTest::newRow("background image") << "<p style=\"background-image: url(%1)\">in front</p>";
    QTest::newRow("table background") << "<table background=\"%1\"><tr><td>cell</td></tr></table>";
    QTest::newRow("body background") << "<body background=\"%2\">body</body>";
    QTest::newRow("linked style sheet") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">";
    QTest::newRow("imported style sheet") << "<style>@import url(\"%2\");</style>";
    QTest::newRow("remote style sheet") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%3\">";
}

void TestUpdateWindows::newsLoadsNothing()
{
    QFETCH(QString, html);
    QTemporaryDir dir;
    const QString pipePath = dir.filePath("pipe");
    WatchedPipe pipe(pipePath);
    QVERIFY(pipe.made());
    // Given a route so that an attempt gets an ordinary answer; what counts is that the request
    // would be listed.
    server->route("/remote.png", QByteArray("not really a picture"));
    html.replace("%1", pipePath).replace("%2", QUrl::fromLocalFile(pipePath).toString());
    // The words around the markup let the box be found by its text even when the message is only a
    // picture or a style sheet.
    html = "News " + html.replace("%3", server->base() + "/remote.png") + " end";
    PeakMemory memory;
    // Started before the updater and the box exist, so whatever loading the message costs is
    // included.
    QVERIFY(memory.start());
    updater = new UpdateSoftware();
    updater->saveInformation(documentFor("nowhere", QJsonObject{{"English", html}}));
    InformationBox *news = shownBox("News");
    QVERIFY(news);
    // Drawn once, so whatever the layout would fetch is asked for now.
    news->grab();
    // Asked only after the box has been drawn. The call also ends the writer thread, so the answer
    // is final.
    QVERIFY(!pipe.stop());
    QVERIFY(!server->requests().contains("/remote.png"));
    // The limit is 64 times 2 to the 20th, 67108864 bytes: ample for opening a box, but soon
    // passed by reading an endless device.
    QVERIFY2(memory.growth() < qint64(64) << 20, qPrintable(QString::number(memory.growth())));
    news->okButton->click();
}

void TestUpdateWindows::newsLinkOpensOnlyHttps_data()
{
    // A link is opened only with the https scheme and a host. The last row has the scheme alone,
    // so a check that looks only at the start of the address would let it through.
    QTest::addColumn<QString>("link"); // %1 is a local page
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://orvane.com/news?id=1" << true;
    QTest::newRow("http") << "http://orvane.com/news" << false;
    QTest::newRow("local file") << "%1" << false;
    QTest::newRow("relative path") << "secret.html" << false;
    QTest::newRow("mail") << "mailto:someone@orvane.com" << false;
    QTest::newRow("https without host") << "https:secret.html" << false;
}

void TestUpdateWindows::newsLinkOpensOnlyHttps()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    // A local page whose text would show in the box if a click loaded it.
    QTemporaryDir dir;
    QFile page(dir.filePath("secret.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<p>SECRET-PAGE-TEXT</p>");
    page.close();
    const QString before = QDir::currentPath();
    // Makes the relative rows meaningful: from this folder, "secret.html" names the page that was
    // just written.
    QVERIFY(QDir::setCurrent(dir.path()));
    link.replace("%1", QUrl::fromLocalFile(page.fileName()).toString());
    UrlRecorder recorder;
    // Takes the place of the desktop's own handling for every scheme the rows can reach, so a
    // wrongly opened address is recorded and no browser or mail program starts.
    for (const char *scheme : {"https", "http", "file", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    updater = new UpdateSoftware();
    updater->saveInformation(documentFor("nowhere", QJsonObject{{"English", "Read <a href=\"" + link + "\">more</a> here"}}));
    InformationBox *news = shownBox("Read");
    QVERIFY(news);
    QVERIFY(clickFirstLink(news->textMessage));
    // Lets anything the click has queued run before the handlers are taken away.
    QCoreApplication::processEvents();
    // The recorder is a local object and must not stay registered after this function. This and
    // the folder are put back before the comparisons, because a failed one returns at once.
    for (const char *scheme : {"https", "http", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    QDir::setCurrent(before);
    QCOMPARE(recorder.opened, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>());
    // Unchanged text shows that the click did not make the box load the linked page in place of
    // the message.
    QCOMPARE(news->textMessage->toPlainText().trimmed(), QStringLiteral("Read more here"));
    news->okButton->click();
}

// Provides main() with an application object for the widgets. The moc file is included below
// because this source itself declares classes with Q_OBJECT.
QTEST_MAIN(TestUpdateWindows)
#include "test_update_windows.moc"
