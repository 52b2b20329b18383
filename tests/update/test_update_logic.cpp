// The update checker's decisions against the simulated unit (firmware 1.02,
// name "Mox-Tessor") and a private settings file: version comparison,
// stages, the do-not-show-again choices, the news box, the firmware check
// and the choice of download address.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "datamanager.h"
#include "testtiming.h"
#include "unitsim.h"
#include "updatesettings.h"
#include "updatesoftware.h"
#include "updatewindows.h"

using namespace updtest;

// The unit must exist before the store's proxy starts looking for it.
static unitsim::Testbed testbed(1);
// Globals of one source file are built from top to bottom and destroyed in reverse, so keeping
// this line below the testbed means the unit is there first and outlives the store.
DataManager dm;

namespace {

// Both are pieces of the English box texts, used to find a box by what it shows. They match only
// under the English locale that init() sets; a case that changes the language has to find its box
// another way.
const QString kSoftwareHeading = QStringLiteral("Settings Panel");
const QString kFirmwareHeading = QStringLiteral("unit firmware");

// An update information document; absent numbers are left out.
QString documentText(QJsonObject version)
{
    // The version object sits under a member named after the unit. unreadableDocument() shows that
    // a document with another member name offers nothing.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Mox-Tessor_version1", version}}).toJson());
}

// The firmware defaults equal the simulated unit's 1.02, so a case that passes only software
// numbers gets no firmware offer. The four addresses differ, so a test can tell which one was
// taken, and none is a real address, so no download can start.
QJsonObject versions(int swMajor, int swMinor, int fwMajor = 1, int fwMinor = 2)
{
    return QJsonObject{{"mac_software_version_major", swMajor},
                       {"mac_software_version_minor", swMinor},
                       {"firmware_version_major", fwMajor},
                       {"firmware_version_minor", fwMinor},
                       {"mac_software_url_ja", "sw-ja"},
                       {"mac_software_url_en", "sw-en"},
                       {"mac_firmware_url_ja", "fw-ja"},
                       {"mac_firmware_url_en", "fw-en"}};
}

} // namespace

// Each slot with a _data partner runs once per row, with init() before and cleanup() after every
// row. Most cases build an updater with make(), hand it a document through saveInformation() and
// then look at the boxes on screen, the choices stored in dm and querySoftUpdate().
class TestUpdateLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void softwareOffer_data();
    void softwareOffer();
    void softwareSuppression_data();
    void softwareSuppression();
    void updateLaterRemembersOnlyWhenTicked_data();
    void updateLaterRemembersOnlyWhenTicked();
    void updateEntryClearsChoiceAndAsksAgain();
    void updateNowTakesTheLanguagesAddress_data();
    void updateNowTakesTheLanguagesAddress();
    void unreadableDocument_data();
    void unreadableDocument();
    void firmwareCheck_data();
    void firmwareCheck();
    void firmwareWaitsForSoftwareStage();
    void firmwareLaterRemembersAndRunsOnce();
    void newsMessage_data();
    void newsMessage();
    void newsOkRemembersOnlyWhenTicked();
    void closeAllClosesEveryBox();

private:
    UpdateSoftware *make();
    // Owned by the test object: make() replaces it and cleanup() deletes it, so a box left open by
    // a case goes away with its updater.
    UpdateSoftware *updater = nullptr;
};

void TestUpdateLogic::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    // Qt does not register resources linked in from a static library by itself; this call does it
    // by hand.
    Q_INIT_RESOURCE(resources);
#endif
    // The store connects in the background, so its version may be asked for only after the unit
    // has seen a client.
    QVERIFY(testbed.unit(0).waitForClients(1, testtime::allowed(5000)));
    // The firmware cases rest on this number: their documents name 1.02, 1.03, 1.04 or 2.00 and
    // expect an offer only above it.
    QCOMPARE(dm.getFirmVersion(), QStringLiteral("1.02 0007"));
    // The document request goes to a closed local port: no document ever
    // arrives by itself, the tests hand it in.
    storePortSetting("Update", "Host", "127.0.0.1:1");
}

void TestUpdateLogic::init()
{
    // Some cases switch the default locale. Without this reset the next case would get boxes in
    // that language and the English headings would not be found.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Choices outlive an updater because they are kept in the settings. Clearing all three keeps a
    // version or news text remembered by one case from suppressing a box in the next.
    dm.setDoNotUpdateSoftDialog(QString());
    dm.setDoNotUpdateFirmDialog(QString());
    dm.setDoNotUpdateInfoDialog(QString());
}

void TestUpdateLogic::cleanup()
{
    // Runs after a failed case too. Several cases end with a box still open on purpose, and the
    // count below then proves that deleting the updater takes its boxes along.
    delete updater;
    updater = nullptr;
    QCOMPARE(shownBoxCount(), 0);
}

// Stands for a restart of the panel: the old updater goes with its stage and its document, while
// the choices in dm stay. Calling it twice in one case therefore tests what the next run
// remembers.
UpdateSoftware *TestUpdateLogic::make()
{
    delete updater;
    updater = new UpdateSoftware();
    return updater;
}

void TestUpdateLogic::softwareOffer_data()
{
    // The panel itself is 2.10. The minor number is read with two digits, so 2 and 9 become 2.09,
    // which is below 2.10, while 3 and 5 become 3.05, which is above it.
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("latest"); // empty: not offered
    QTest::newRow("2.11 is newer than 2.10") << 2 << 11 << "2.11";
    QTest::newRow("2.10 is the same") << 2 << 10 << "";
    QTest::newRow("1.99 is older") << 1 << 99 << "";
    QTest::newRow("3.00") << 3 << 0 << "3.00";
    QTest::newRow("minor 5 reads 05") << 3 << 5 << "3.05";
    QTest::newRow("major 10 counts by its first digit") << 10 << 0 << "";
    QTest::newRow("2.9 reads 2.09, older") << 2 << 9 << "";
}

void TestUpdateLogic::softwareOffer()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, latest);
    // The offer is decided inside this call, so the box can be looked for straight away without
    // waiting.
    make()->saveInformation(documentText(versions(major, minor)));
    InformationBox *box = shownBox(kSoftwareHeading);
    QCOMPARE(box != nullptr, !latest.isEmpty());
    // False in every row, for two reasons: with a box open the question is still unanswered, and
    // without a newer version there is nothing to offer again.
    QVERIFY(!updater->querySoftUpdate());
    if (!box)
        return;
    const QString text = box->textMessage->toPlainText();
    // The line break after the number shows that it ends there. Either form of break is accepted,
    // a newline or the line separator a text document uses for a br tag.
    QVERIFY2(text.contains("Current Version: 2.10\n") || text.contains("Current Version: 2.10\u2028"), qPrintable(text));
    QVERIFY2(text.endsWith("Latest Version: " + latest), qPrintable(text));
    // While the box is open the "Update" entry stays off; "Update later" ends the stage.
    box->noButton->click();
    // The box is only hidden by the click, not yet deleted, so the pointer may still be used here.
    QVERIFY(!box->isVisible());
    QVERIFY(updater->querySoftUpdate());
}

void TestUpdateLogic::softwareSuppression_data()
{
    // An offer needs a version above the stored one, not merely a different one. With 3.00 stored,
    // 2.50 stays quiet although it is newer than the panel's 2.10.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("offered");
    QTest::newRow("same version") << "2.11" << 2 << 11 << false;
    QTest::newRow("older than stored") << "2.12" << 2 << 11 << false;
    QTest::newRow("newer minor") << "2.11" << 2 << 12 << true;
    QTest::newRow("newer major") << "2.11" << 3 << 0 << true;
    QTest::newRow("lower major") << "3.00" << 2 << 50 << false;
    QTest::newRow("nothing stored") << "" << 2 << 11 << true;
}

void TestUpdateLogic::softwareSuppression()
{
    QFETCH(QString, stored);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, offered);
    // Has to be stored before the document is handed in, since that call already decides about the
    // box.
    dm.setDoNotUpdateSoftDialog(stored);
    make()->saveInformation(documentText(versions(major, minor)));
    QCOMPARE(shownBox(kSoftwareHeading) != nullptr, offered);
    // A suppressed offer still counts as a newer version for the "Update" entry.
    QCOMPARE(updater->querySoftUpdate(), !offered);
}

void TestUpdateLogic::updateLaterRemembersOnlyWhenTicked_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

void TestUpdateLogic::updateLaterRemembersOnlyWhenTicked()
{
    QFETCH(bool, ticked);
    const QString doc = documentText(versions(2, 11));
    make()->saveInformation(doc);
    InformationBox *box = shownBox(kSoftwareHeading);
    QVERIFY(box);
    // The tick has to be set before the click, because the button's handler is what reads it and
    // stores the version.
    box->dontShowCheckBox->setChecked(ticked);
    box->noButton->click();
    // The stored form is the version as the box shows it, major and two-digit minor. Without the
    // tick the empty value from init() remains.
    QCOMPARE(dm.getDoNotUpdateSoftDialog(), ticked ? QStringLiteral("2.11") : QString());
    // The next run offers it again only when it was not ticked.
    make()->saveInformation(doc);
    // A new updater with the same document and the same settings: only the stored 2.11 can make
    // the difference.
    QCOMPARE(shownBox(kSoftwareHeading) != nullptr, !ticked);
}

void TestUpdateLogic::updateEntryClearsChoiceAndAsksAgain()
{
    dm.setDoNotUpdateSoftDialog("2.11");
    make()->saveInformation(documentText(versions(2, 11)));
    QVERIFY(!shownBox(kSoftwareHeading));
    QVERIFY(updater->querySoftUpdate());
    // What the main window's "Update" entry does.
    dm.setDoNotUpdateSoftDialog(QString());
    dm.setDoNotUpdateFirmDialog(QString());
    // Works on the document the updater already holds; none is handed in a second time.
    updater->checkSoftwareUpdate();
    QVERIFY(shownBox(kSoftwareHeading));
    QVERIFY(!updater->querySoftUpdate());
}

void TestUpdateLogic::updateNowTakesTheLanguagesAddress_data()
{
    // Only Japanese has its own address. Chinese and German have translated texts, yet they take
    // the English download.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("address");
    QTest::newRow("English") << QLocale(QLocale::English) << "sw-en";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "sw-ja";
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << "sw-en";
    QTest::newRow("German") << QLocale(QLocale::German) << "sw-en";
}

void TestUpdateLogic::updateNowTakesTheLanguagesAddress()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, address);
    // Set before the updater is made, so the row holds whether the language is read on
    // construction or later.
    QLocale::setDefault(locale);
    make();
    // Connected before the click, or the signal would be missed.
    QSignalSpy asked(updater, &UpdateSoftware::readiedDownloadFile);
    // These addresses are no https address, so the worker refuses them and
    // the error box follows; answer it.
    ModalWatcher watcher([](QWidget *w) {
        // Unanswered, the modal box would stay up and the wait for no modal widget at the end
        // would time out.
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::Ok)->click();
    });
    updater->saveInformation(documentText(versions(2, 11)));
    // Searched by type, because the heading is translated in some rows. The document carries no
    // news, so the software box is the only one of this type.
    InformationBox *box = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<InformationBox *>(w) && w->isVisible())
            box = dynamic_cast<InformationBox *>(w);
    QVERIFY(box);
    // Ticked on purpose: the check after the click shows that the tick counts for nothing on this
    // button.
    box->dontShowCheckBox->setChecked(true);
    box->okButton->click();
    QVERIFY(!box->isVisible());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), address);
    // "Update now" never stores a choice.
    QCOMPARE(dm.getDoNotUpdateSoftDialog(), QString());
    // The worker's refusal comes back through the event loop, so both the error box and its
    // closing have to be waited for before the stage is asked about.
    QTRY_COMPARE(watcher.handled(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(updater->querySoftUpdate()); // a failed download ends both stages
}

void TestUpdateLogic::unreadableDocument_data()
{
    // The rows fail one step later each time: parsing, finding the unit's member, its type, the
    // type of the numbers. Where numbers are present they are high, 9 or "3", so reading them by
    // mistake would open a box.
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << "<html>Service unavailable</html>";
    QTest::newRow("no version member") << "{\"Other_version1\": {\"mac_software_version_major\": 9}}";
    QTest::newRow("member not an object") << "{\"Mox-Tessor_version1\": 3}";
    QTest::newRow("versions as strings") << documentText(QJsonObject{{"mac_software_version_major", "3"},
                                                                     {"firmware_version_major", "9"}});
}

void TestUpdateLogic::unreadableDocument()
{
    QFETCH(QString, text);
    make()->saveInformation(text);
    QCOMPARE(shownBoxCount(), 0);
    QVERIFY(!updater->querySoftUpdate());
    QString name("Mox-Tessor");
    // The name is the right one, so only the unreadable document can keep the firmware box away.
    updater->checkFirmwareInformation(&name);
    QCOMPARE(shownBoxCount(), 0);
}

void TestUpdateLogic::firmwareCheck_data()
{
    // Version 1.3 is newer than the unit's 1.02, so in the rows "no unit" and "another unit" the
    // name alone prevents the offer: it has to match in full, not just at the start.
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("latest"); // empty: no box
    QTest::newRow("newer firmware") << "Mox-Tessor" << 1 << 3 << "" << "1.03";
    QTest::newRow("newer major") << "Mox-Tessor" << 2 << 0 << "" << "2.00";
    QTest::newRow("same firmware") << "Mox-Tessor" << 1 << 2 << "" << "";
    QTest::newRow("no unit") << "No Device" << 1 << 3 << "" << "";
    QTest::newRow("another unit") << "Mox-Tessor Pro" << 1 << 3 << "" << "";
    QTest::newRow("suppressed") << "Mox-Tessor" << 1 << 3 << "1.03" << "";
    QTest::newRow("newer than suppressed") << "Mox-Tessor" << 1 << 4 << "1.03" << "1.04";
}

void TestUpdateLogic::firmwareCheck()
{
    QFETCH(QString, device);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, stored);
    QFETCH(QString, latest);
    dm.setDoNotUpdateFirmDialog(stored);
    // Software 2.10 equals the panel's own version, so the software stage asks nothing and the
    // firmware check can go ahead.
    make()->saveInformation(documentText(versions(2, 10, major, minor)));
    // Handing in the document never offers firmware; only checkFirmwareInformation() does.
    QCOMPARE(shownBoxCount(), 0);
    updater->checkFirmwareInformation(&device);
    InformationBox *box = shownBox(kFirmwareHeading);
    QCOMPARE(box != nullptr, !latest.isEmpty());
    if (box) {
        const QString text = box->textMessage->toPlainText();
        QVERIFY2(text.contains("Current Version: 1.02"), qPrintable(text));
        QVERIFY2(text.endsWith("Latest Version: " + latest), qPrintable(text));
        QVERIFY(!updater->querySoftUpdate());
    } else {
        // Of the rows without a box, only the suppressed one has a stored version. There a newer
        // firmware exists and the "Update" entry may offer it; in the others nothing newer applies
        // to this unit.
        QCOMPARE(updater->querySoftUpdate(), !stored.isEmpty());
    }
}

void TestUpdateLogic::firmwareWaitsForSoftwareStage()
{
    QString name("Mox-Tessor");
    make();
    // No document yet: nothing to compare with.
    updater->checkFirmwareInformation(&name);
    QCOMPARE(shownBoxCount(), 0);
    // The software box is open: the firmware waits for its answer.
    updater->saveInformation(documentText(versions(2, 11, 1, 3)));
    InformationBox *software = shownBox(kSoftwareHeading);
    QVERIFY(software);
    updater->checkFirmwareInformation(&name);
    QVERIFY(!shownBox(kFirmwareHeading));
    software->noButton->click();
    // The same call as before the answer. The check is meant to be repeated, and the first one
    // after the software stage has ended opens the box.
    updater->checkFirmwareInformation(&name);
    QVERIFY(shownBox(kFirmwareHeading));
}

void TestUpdateLogic::firmwareLaterRemembersAndRunsOnce()
{
    QString name("Mox-Tessor");
    make()->saveInformation(documentText(versions(2, 10, 1, 3)));
    updater->checkFirmwareInformation(&name);
    InformationBox *box = shownBox(kFirmwareHeading);
    QVERIFY(box);
    box->dontShowCheckBox->setChecked(true);
    box->noButton->click();
    QCOMPARE(dm.getDoNotUpdateFirmDialog(), QStringLiteral("1.03"));
    QVERIFY(updater->querySoftUpdate());
    // Both stages are over: later ticks do nothing, even with the choice cleared.
    dm.setDoNotUpdateFirmDialog(QString());
    updater->checkFirmwareInformation(&name);
    QCOMPARE(shownBoxCount(), 0);
    // The "Update" entry starts over, and the firmware is offered again.
    updater->checkSoftwareUpdate();
    updater->checkFirmwareInformation(&name);
    QVERIFY(shownBox(kFirmwareHeading));
}

void TestUpdateLogic::newsMessage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QJsonObject>("messages");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // empty: no box
    // The stored choice is compared with the message as sent, markup included, while the shown
    // column holds the plain text. So "<b>News</b> for all" stored suppresses the box that would
    // read "News for all".
    const QJsonObject both{{"English", "<b>News</b> for all"}, {"Japanese", "お知らせ"}};
    QTest::newRow("English") << QLocale(QLocale::English) << both << "" << "News for all";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese) << both << "" << "お知らせ";
    QTest::newRow("French falls back to English") << QLocale(QLocale::French) << both << "" << "News for all";
    QTest::newRow("stored text") << QLocale(QLocale::English) << both << "<b>News</b> for all" << "";
    QTest::newRow("stored other text") << QLocale(QLocale::English) << both << "old news" << "News for all";
    QTest::newRow("empty everywhere") << QLocale(QLocale::Japanese)
                                      << QJsonObject{{"English", ""}, {"Japanese", ""}} << "" << "";
    QTest::newRow("not text") << QLocale(QLocale::English) << QJsonObject{{"English", 5}} << "" << "";
}

void TestUpdateLogic::newsMessage()
{
    QFETCH(QLocale, locale);
    QFETCH(QJsonObject, messages);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QLocale::setDefault(locale);
    dm.setDoNotUpdateInfoDialog(stored);
    // The panel's own version, so no software box opens and the count below is that of the news
    // alone.
    QJsonObject version = versions(2, 10);
    version.insert("messages", messages);
    make()->saveInformation(documentText(version));
    InformationBox *box = shown.isEmpty() ? nullptr : shownBox(shown);
    QCOMPARE(shownBoxCount(), shown.isEmpty() ? 0 : 1);
    if (!box)
        return;
    // The box's own layout step leaves one blank after the message.
    QCOMPARE(box->textMessage->toPlainText().trimmed(), shown);
    // Unlike the software offer, news has nothing to postpone: it is modal and has only the
    // accepting button and the check box.
    QCOMPARE(QApplication::activeModalWidget(), box);
    QVERIFY(!box->noButton->isVisible());
    QVERIFY(box->okButton->isVisible());
    QVERIFY(box->dontShowCheckBox->isVisible());
    box->okButton->click();
    QCOMPARE(shownBoxCount(), 0);
}

void TestUpdateLogic::newsOkRemembersOnlyWhenTicked()
{
    QJsonObject version = versions(2, 10);
    version.insert("messages", QJsonObject{{"English", "Line one<br>Line two"}});
    const QString doc = documentText(version);
    // The order matters: the unticked round stores nothing, so the second round still gets its
    // box. Ticked first, the message would be suppressed in the second round.
    for (bool ticked : {false, true}) {
        make()->saveInformation(doc);
        InformationBox *box = shownBox("Line one");
        QVERIFY(box);
        // Filling the box can leave a text view scrolled down, and it has no visible scroll bars,
        // so it must start at the first line.
        QCOMPARE(box->textMessage->verticalScrollBar()->value(), box->textMessage->verticalScrollBar()->minimum());
        box->dontShowCheckBox->setChecked(ticked);
        box->okButton->click();
        QCOMPARE(dm.getDoNotUpdateInfoDialog(), ticked ? QStringLiteral("Line one<br>Line two") : QString());
    }
    make()->saveInformation(doc);
    QCOMPARE(shownBoxCount(), 0);
}

void TestUpdateLogic::closeAllClosesEveryBox()
{
    QJsonObject version = versions(2, 11);
    version.insert("messages", QJsonObject{{"English", "hello"}});
    make()->saveInformation(documentText(version));
    // The news and the software offer are open side by side; neither waits for the other.
    QCOMPARE(shownBoxCount(), 2);
    QSignalSpy stop(updater, &UpdateSoftware::stopDownload);
    updater->closeAll();
    QCOMPARE(shownBoxCount(), 0);
    // The stop signal goes out even though no download was started.
    QCOMPARE(stop.count(), 1);
}

QTEST_MAIN(TestUpdateLogic)
#include "test_update_logic.moc"
