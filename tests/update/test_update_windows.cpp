// The update windows and their texts: the information box form, the texts
// of every box in the system language, and, end to end against a local
// HTTPS server, the document arriving by itself, the download window with
// its Cancel button, and the error box.
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include "datamanager.h"
#include "updatesettings.h"
#include "updatesoftware.h"
#include "updatetestkit.h"
#include "updatetexts.h"
#include "updatewindows.h"

using namespace updtest;

DataManager dm;

namespace {

QString documentFor(const QString &softwareAddress, const QJsonObject &messages = {})
{
    QJsonObject v{{"mac_software_version_major", 2},
                  {"mac_software_version_minor", 11},
                  {"firmware_version_major", 0},
                  {"firmware_version_minor", 0},
                  {"mac_software_url_en", softwareAddress},
                  {"mac_software_url_ja", softwareAddress}};
    if (!messages.isEmpty())
        v.insert("messages", messages);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Mox-Tessor_version1", v}}).toJson());
}

} // namespace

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
    void failedDownloadShowsTheErrorBox();

private:
    TestCertificate cert;
    HttpsServer *server = nullptr;
    UpdateSoftware *updater = nullptr;
};

void TestUpdateWindows::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    Q_INIT_RESOURCE(resources);
#endif
    cert = TestCertificate::make();
    UpdateInformation::setExtraCaCertificates({cert.certificate});
}

void TestUpdateWindows::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    dm.setDoNotUpdateSoftDialog(QString());
    dm.setDoNotUpdateInfoDialog(QString());
    server = new HttpsServer(cert);
    QVERIFY(server->isListening());
    storePortSetting("Update", "Host", server->hostSetting());
}

void TestUpdateWindows::cleanup()
{
    delete updater;
    updater = nullptr;
    server->dropStalled();
    delete server;
    server = nullptr;
    QCOMPARE(shownBoxCount(), 0);
}

void TestUpdateWindows::textTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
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
    const QString *fields[] = {&t.ok, &t.cancel, &t.updateNow, &t.updateLater, &t.doNotShow,
                               &t.updateInfoTitle, &t.currentVersionLabel, &t.latestVersionLabel,
                               &t.softwareReleasedText, &t.firmwareReleasedText, &t.latestInfoTitle,
                               &t.downloadErrorText, &t.downloadingText};
    QCOMPARE(*fields[field], text);
    // Every error text carries sixteen blanks after its second line break.
    const QString err = t.downloadErrorText;
    const int second = err.indexOf("<br>", err.indexOf("<br>") + 1);
    QCOMPARE(err.mid(second + 4, 17), QString(16, ' ') + err.at(second + 20));
    QVERIFY(err.at(second + 20) != ' ');
}

void TestUpdateWindows::rowChoice_data()
{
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
    InformationBox box;
    QCOMPARE(box.objectName(), QStringLiteral("InformationBox"));
    QCOMPARE(box.size(), QSize(570, 160));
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
    QCOMPARE(box.textMessage->palette().color(QPalette::Active, QPalette::Base).alpha(), 0);
    QCOMPARE(box.textMessage->palette().color(QPalette::Disabled, QPalette::Base), QColor(240, 240, 240));
    // Left to right: spacer, the accepting button, the postponing one, the check box.
    QCOMPARE(box.horizontalLayout->indexOf(box.okButton), 1);
    QCOMPARE(box.horizontalLayout->indexOf(box.noButton), 2);
    QCOMPARE(box.horizontalLayout->indexOf(box.dontShowCheckBox), 3);
#ifdef MOX_HAVE_RESOURCES
    // The painted background is the box's picture.
    box.show();
    const QImage shot = box.grab(QRect(0, 0, 80, 110)).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = QImage(":/Resource/update/info_570x160_icon.png").copy(0, 0, 80, 110).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!picture.isNull());
    QCOMPARE(shot, picture);
#endif
}

void TestUpdateWindows::boxesSpeakTheSystemLanguage_data()
{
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
    expected.setHtml(t.softwareReleasedText + "<br>" + t.currentVersionLabel + "2.10<br>" + t.latestVersionLabel + "2.11");
    QCOMPARE(software->textMessage->toPlainText(), expected.toPlainText());
    const QTextCharFormat heading = software->textMessage->document()->begin().begin().fragment().charFormat();
    QVERIFY(heading.font().bold());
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
        box->button(QMessageBox::Ok)->click();
    });
    software->okButton->click(); // "nowhere" is no https address: the download fails at once
    QTRY_COMPARE(watcher.handled(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestUpdateWindows::documentArrivesAndCancelIsSilent()
{
    server->route(documentPath(), documentFor(server->base() + "/sw/Mox-Tessor.zip").toUtf8());
    server->route("/sw/Mox-Tessor.zip", QByteArray(400000, 'z'), 200, true);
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
    QCOMPARE(window->isModal(), false);
    // Cancel becomes usable with the first progress report, not before.
    if (bar->value() <= 0)
        QVERIFY(!cancel->isEnabled());
    QTRY_VERIFY(cancel->isEnabled());
    // The first report may come before one percent has arrived (a slow
    // build); the server holds the second half back, so 100 never shows.
    QTRY_VERIFY(bar->value() > 0);
    QVERIFY(bar->value() < 100);
    cancel->click();
    QTRY_VERIFY(!downloadWindow());
    QCOMPARE(watcher.handled(), 0); // no error box for a cancel
    QVERIFY(updater->querySoftUpdate());
    QCOMPARE(server->requests(), (QStringList{documentPath(), "/sw/Mox-Tessor.zip"}));
}

void TestUpdateWindows::failedDownloadShowsTheErrorBox()
{
    server->route(documentPath(), documentFor(server->base() + "/sw/missing.zip").toUtf8());
    QStringList order;
    ModalWatcher watcher([&](QWidget *w) {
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
}

QTEST_MAIN(TestUpdateWindows)
#include "test_update_windows.moc"
