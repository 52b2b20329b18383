// Scene memories and the two resets through the window's menus, against
// the simulated unit and a private settings folder.

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include "dialcontrol.h"
#include "test_window_fixture.h"
#include "testtiming.h"

using namespace wintest;

// The unit must exist before the store in the app library starts looking
// for it; this object is initialised before the library's.
static unitsim::Testbed testbed(1);

namespace {

const char *const kMissingScene = "This scene memory does not exist.";
const char *const kInitialize = "This operation initializes all parameters in this Settings Panel.";
const char *const kInitializeMemory = "This operation initializes ALL Scene Memories.";

QString scenePath(int n)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR,
                     "Mox-Tessor_sm" + QString::number(n)).fileName();
}

QString sceneNamesPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, SCENE_FILE_NAME)
        .fileName();
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QAction *action(MainWindow &w, const QString &name)
{
    QAction *a = w.findChild<QAction *>(name);
    if (!a)
        qFatal("no %s", qPrintable(name));
    return a;
}

QMenu *sceneMenu(MainWindow &w, int n)
{
    return w.findChild<QMenu *>("menuSceneMemory" + QString::number(n));
}

// Answers the rename dialog: types `name` and presses OK, or closes it
// when name is null. Also answers the empty-name box with OK.
struct RenameAnswer {
    QString name;
    int dialogs = 0;
    bool modal = false;
    QStringList boxes;
    ModalWatcher watcher{[this](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxes << box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return false;
        ++dialogs;
        modal = dialog->isModal();
        if (name.isNull()) {
            dialog->reject();
            return true;
        }
        dialog->findChild<QLineEdit *>()->setText(name);
        dialog->findChild<QPushButton *>()->click();
        return true;
    }};
};

} // namespace

class TestWindowScenes : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &url) { openedUrls << url; }

private:
    QList<QUrl> openedUrls;

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
    }

    // A saved scene is a byte copy of the settings file; loading it copies
    // it back and reloads and re-sends everything, keeping the selection.
    void saveAndLoad()
    {
        START_WINDOW(w);
        drag(w.ui->label_panKnob1, 5, 0);             // R5
        w.ui->pB_Mute2->click();
        w.ui->lineEdit_ch1->setText("Lead");
        QTest::keyClick(w.ui->lineEdit_ch1, Qt::Key_Return);
        w.ui->pB_LinkOn7_8->click();
        w.ui->cB_LineOut3->setCurrentIndex(0);
        w.ui->pB_Analog3->click();
        action(w, "actionSave_2")->trigger();
        QVERIFY(QFileInfo::exists(scenePath(2)));
        QCOMPARE(contents(scenePath(2)), contents(settingsPath()));
        const QByteArray saved = contents(scenePath(2));

        drag(w.ui->label_panKnob1, 5, 0);             // R10
        w.ui->pB_Mute2->click();
        w.ui->lineEdit_ch1->setText("Bass");
        QTest::keyClick(w.ui->lineEdit_ch1, Qt::Key_Return);
        w.ui->pB_LinkOff7_8->click();
        w.ui->cB_LineOut3->setCurrentIndex(5);
        storeValue("Track3/EqHighGainPos", 101);
        QTRY_COMPARE(input(1).pan, 64);
        QTRY_COMPARE(input(2).mute, 0);
        const int reloads = reloadsReceived();

        action(w, "actionLoad_2")->trigger();
        QCOMPARE(contents(settingsPath()).size() > 0, true);
        QTRY_COMPARE(reloadsReceived(), reloads + 1);
        QCOMPARE(w.ui->label_panDisplay1->text(), QString("R5"));
        QVERIFY(w.ui->pB_Mute2->isChecked());
        QCOMPARE(w.ui->lineEdit_ch1->text(), QString("Lead"));
        QCOMPARE(w.ui->sW_channel7_8->currentIndex(), 1);
        QCOMPARE(w.ui->cB_LineOut3->currentIndex(), 0);
        QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
        QVERIFY(w.ui->pB_Analog3->isChecked());
        // The editor shows the scene's value, not the one stored after it.
        QLabel expected;
        DialControl::setGainEncValue(&expected, 61);
        QCOMPARE(w.ui->label_HighGainDisp->text(), expected.text());
        QTRY_COMPARE(input(1).pan, 32);
        QTRY_COMPARE(input(2).mute, 1);
        QTRY_COMPARE(unit().mixer().lineOut[2].group, 2);
        QCOMPARE(contents(scenePath(2)), saved);
    }

    // A scene saved with channel 3's EQ and low cut on, loaded while the
    // linked strip 3+4 holds the selection: the reload sends input 3's low
    // cut, and refreshing the editor afterwards must not store it away.
    void loadKeepsLowCutOfChannel()
    {
        START_WINDOW(w);
        w.ui->pB_Analog3->click();
        w.ui->pB_EQ3->click();
        w.ui->pB_LowCutFilter->click();
        QVERIFY(w.ui->pB_LowCutFilter->isChecked());
        action(w, "actionSave_1")->trigger();
        w.ui->pB_LinkOn3_4->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track3_4"));
        const int reloads = reloadsReceived();

        action(w, "actionLoad_1")->trigger();
        QTRY_COMPARE(reloadsReceived(), reloads + 1);
        QVERIFY(settleUnit());
        QCOMPARE(w.ui->sW_channel3_4->currentIndex(), 0);
        QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
        QVERIFY(w.ui->pB_LowCutFilter->isChecked());
        QCOMPARE(storedValue("Track3/EqLowCutFilter").toBool(), true);
        QCOMPARE(storedValue("Track3/Eq").toBool(), true);
        QCOMPARE(input(3).eq[0].on, 1);
        QCOMPARE(input(3).eq[0].gain, 255);
        QCOMPARE(input(4).eq[0].on, 0);
        QCOMPARE(input(4).eq[0].gain, 12);   // the default position 61
        QVERIFY2(unit().mixer().rejected.empty(), qPrintable(rejectedCommands()));
    }

    // A scene that parts or joins the selected strip's pair moves the
    // selection as unlinking and linking do: to the odd channel, or to the
    // linked strip. A knob drag then reaches the inputs that the file gives
    // it on the next reload. EQ is on for inputs 3 and 4; the high gain
    // drag goes from 61 to 81, gain step (81 - 1) / 5 = 16, from step 12.
    void loadMovesSelectionWithLink_data()
    {
        QTest::addColumn<bool>("linkedInScene");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("parted") << false << "Track3";
        QTest::newRow("joined") << true << "Track3_4";
    }

    void loadMovesSelectionWithLink()
    {
        QFETCH(bool, linkedInScene);
        QFETCH(QString, selectedAfter);
        START_WINDOW(w);
        w.ui->pB_EQ3->click();
        w.ui->pB_EQ4->click();
        if (linkedInScene) {
            w.ui->pB_LinkOn3_4->click();
            action(w, "actionSave_1")->trigger();
            w.ui->pB_LinkOff3_4->click();
            w.ui->pB_Analog4->click();
            QCOMPARE(ChannelControl::selectedCh, QString("Track4"));
        } else {
            action(w, "actionSave_1")->trigger();
            w.ui->pB_LinkOn3_4->click();
            w.ui->pB_Analog3_4->click();
            QCOMPARE(ChannelControl::selectedCh, QString("Track3_4"));
        }
        const int reloads = reloadsReceived();

        action(w, "actionLoad_1")->trigger();
        QTRY_COMPARE(reloadsReceived(), reloads + 1);
        QCOMPARE(w.ui->sW_channel3_4->currentIndex(), linkedInScene ? 1 : 0);
        QCOMPARE(ChannelControl::selectedCh, selectedAfter);
        QCOMPARE(w.ui->pB_Analog3->isChecked(), !linkedInScene);
        QVERIFY(!w.ui->pB_Analog4->isChecked());
        QCOMPARE(w.ui->pB_Analog3_4->isChecked(), linkedInScene);
        QVERIFY(settleUnit());
        QCOMPARE(input(3).eq[3].gain, 12);
        QCOMPARE(input(4).eq[3].gain, 12);

        drag(w.ui->label_HighGainKnob, 0, -20);
        QCOMPARE(storedValue(selectedAfter + "/EqHighGainPos").toInt(), 81);
        QCOMPARE(storedValue("Track3/EqHighGainPos").toInt(), 81);
        QVERIFY(settleUnit());
        QCOMPARE(input(3).eq[3].gain, 16);
        if (linkedInScene) {
            QCOMPARE(input(4).eq[3].gain, 16);
        } else {
            QCOMPARE(input(4).eq[3].gain, 12);
            // Neither was ever stored in the scene.
            QVERIFY(!storedValue("Track4/EqHighGainPos").isValid());
            QVERIFY(!storedValue("Track3_4/EqHighGainPos").isValid());
        }
        QVERIFY2(unit().mixer().rejected.empty(), qPrintable(rejectedCommands()));
    }

    // Only a same-size change between save and load: the store must not
    // take the copied file for the one it read last.
    void loadSameSizeScene()
    {
        START_WINDOW(w);
        drag(w.ui->label_panKnob1, 5, 0);             // R5
        action(w, "actionSave_1")->trigger();
        drag(w.ui->label_panKnob1, 1, 0);             // R6
        QCOMPARE(contents(settingsPath()).size(), contents(scenePath(1)).size());
        QTRY_COMPARE(input(1).pan, 38);
        action(w, "actionLoad_1")->trigger();
        QCOMPARE(w.ui->label_panDisplay1->text(), QString("R5"));
        QCOMPARE(w.ui->label_panKnob1->x(), 25);
        QTRY_COMPARE(input(1).pan, 32);
    }

    // The update and help settings belong to this installation, not to the
    // mixer: a scene saved with other ones does not bring those back.
    void loadKeepsUpdateAndHelpSettings()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        storePortSetting("Help", "EnglishSite", "https://before.example");
        storePortSetting("Update", "VolumesFolder", "/before/volumes");
        START_WINDOW(w);
        action(w, "actionSave_1")->trigger();
        storePortSetting("Help", "EnglishSite", "https://after.example");
        storePortSetting("Update", "VolumesFolder", "/after/volumes");
        w.ui->pB_Mute1->click();
        const int reloads = reloadsReceived();

        action(w, "actionLoad_1")->trigger();
        QTRY_COMPARE(reloadsReceived(), reloads + 1);
        QVERIFY(!w.ui->pB_Mute1->isChecked()); // the scene did load
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        w.ui->actionProduct_Information->trigger();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(openedUrls, QList<QUrl>{QUrl("https://after.example/product/mox-tessor/top")});
        const UpdateSettings s = loadUpdateSettings();
        QCOMPARE(s.volumesFolder, QString("/after/volumes"));
        QCOMPARE(s.host, QString("127.0.0.1:1"));
    }

    void loadMissingScene()
    {
        START_WINDOW(w);
        BoxAnswer answer{kMissingScene, QMessageBox::Ok, 0, {}};
        std::unique_ptr<ModalWatcher> watcher(answerBoxes(&answer));
        const QByteArray before = contents(settingsPath());
        const int reloads = reloadsReceived();
        // Shown only: a reload would clear it again.
        w.ui->pB_Mute1->setChecked(true);
        action(w, "actionLoad_4")->trigger();
        QCOMPARE(answer.seen, 1);
        QCOMPARE(answer.titles, QStringList() << QString());
        QCOMPARE(contents(settingsPath()), before);
        QVERIFY(!QFileInfo::exists(scenePath(4)));
        QVERIFY(w.ui->pB_Mute1->isChecked());
        QCOMPARE(reloadsReceived(), reloads);
    }

    // Saving again replaces the scene; a save or load whose copy fails
    // leaves both files as they were.
    void failedCopyKeepsFiles()
    {
        START_WINDOW(w);
        action(w, "actionSave_3")->trigger();
        w.ui->pB_Mute1->click();
        action(w, "actionSave_3")->trigger();
        QCOMPARE(contents(scenePath(3)), contents(settingsPath()));
        const QByteArray scene = contents(scenePath(3));

        // Something in the way of the copy beside the scene file.
        QVERIFY(QDir().mkpath(scenePath(3) + ".part/x"));
        w.ui->pB_Mute5->click();
        action(w, "actionSave_3")->trigger();
        QCOMPARE(contents(scenePath(3)), scene);

        QVERIFY(QDir().mkpath(settingsPath() + ".part/x"));
        const QByteArray working = contents(settingsPath());
        QVERIFY(!working.isEmpty());
        action(w, "actionLoad_3")->trigger();
        QCOMPARE(contents(settingsPath()), working);
        QVERIFY(w.ui->pB_Mute5->isChecked());
    }

    void rename()
    {
        START_WINDOW(w);
        action(w, "actionSave_3")->trigger();
        const QByteArray scene = contents(scenePath(3));
        RenameAnswer answer;

        answer.name = QString();
        action(w, "actionRename_3")->trigger();
        QCOMPARE(answer.dialogs, 1);
        QVERIFY(answer.modal);
        QCOMPARE(sceneMenu(w, 3)->title(), QString("SceneMemory3"));
        QVERIFY(!storedValue("SceneMemory/SceneMemory3", SCENE_FILE_NAME).isValid());

        answer.name = "Drums";
        action(w, "actionRename_3")->trigger();
        QCOMPARE(sceneMenu(w, 3)->title(), QString("Drums"));
        QCOMPARE(storedValue("SceneMemory/SceneMemory3", SCENE_FILE_NAME).toString(),
                 QString("Drums"));
        QCOMPARE(contents(scenePath(3)), scene);

        answer.name = "";
        action(w, "actionRename_10")->trigger();
        QCOMPARE(answer.boxes, QStringList() << "Enpty Field|Please enter the name");
        QCOMPARE(sceneMenu(w, 10)->title(), QString("Empty Name"));
        QCOMPARE(storedValue("SceneMemory/SceneMemory10", SCENE_FILE_NAME).toString(),
                 QString("Empty Name"));

        action(w, "actionSave_3")->trigger();
        QCOMPARE(sceneMenu(w, 3)->title(), QString("Drums"));
    }

    void initialize_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reset");
        QTest::newRow("ok") << int(QMessageBox::Ok) << true;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
        QTest::newRow("returnKey") << 0 << false;
    }

    // "Initialize" drops the settings file and sends the defaults; scenes
    // and their names stay. Cancel, the default, changes nothing.
    void initialize()
    {
        QFETCH(int, answer);
        QFETCH(bool, reset);
        START_WINDOW(w);
        w.ui->pB_Mute1->click();
        drag(w.ui->label_faderKnob2, 0, 30);
        w.ui->pB_Analog3->click();
        action(w, "actionSave_1")->trigger();
        {
            RenameAnswer names;
            names.name = "Intro";
            action(w, "actionRename_1")->trigger();
        }
        QTRY_COMPARE(input(1).mute, 1);
        const QByteArray before = contents(settingsPath());

        int boxes = 0;
        QString informative, title = "?";
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        ModalWatcher watcher([&](QWidget *wd) {
            auto *box = qobject_cast<QMessageBox *>(wd);
            if (!box || box->text() != kInitialize)
                return false;
            ++boxes;
            informative = box->informativeText();
            title = box->windowTitle();
            defaultButton = box->standardButton(box->defaultButton());
            if (answer)
                box->button(QMessageBox::StandardButton(answer))->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
            return true;
        });
        action(w, "actionSettings_Reset")->trigger();
        QCOMPARE(boxes, 1);
        QCOMPARE(informative, QString("Are you sure?"));
        QCOMPARE(title, QString());
        QCOMPARE(defaultButton, QMessageBox::Cancel);

        if (!reset) {
            QCOMPARE(contents(settingsPath()), before);
            QVERIFY(w.ui->pB_Mute1->isChecked());
            QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
            return;
        }
        QVERIFY(!w.ui->pB_Mute1->isChecked());
        QCOMPARE(w.ui->label_faderKnob2->y(), 157);
        QCOMPARE(ChannelControl::selectedCh, QString("none"));
        QVERIFY(!w.ui->pB_Analog3->isChecked());
        QTRY_COMPARE(input(1).mute, 0);
        QTRY_COMPARE(input(2).fader, 0);
        QCOMPARE(storedValue("Track1/Mute").toBool(), false);
        QVERIFY(QFileInfo::exists(scenePath(1)));
        QCOMPARE(sceneMenu(w, 1)->title(), QString("Intro"));
    }

    void initializeMemory_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    // "Initialize Memory" drops every scene and name, and nothing else.
    void initializeMemory()
    {
        QFETCH(bool, ok);
        START_WINDOW(w);
        action(w, "actionSave_1")->trigger();
        action(w, "actionSave_10")->trigger();
        {
            RenameAnswer names;
            names.name = "Intro";
            action(w, "actionRename_1")->trigger();
        }
        w.ui->pB_Mute1->click();
        const QByteArray working = contents(settingsPath());

        BoxAnswer answer{kInitializeMemory, ok ? QMessageBox::Ok : QMessageBox::Cancel, 0, {}};
        std::unique_ptr<ModalWatcher> watcher(answerBoxes(&answer));
        action(w, "actionInitialize_Memory")->trigger();
        QCOMPARE(answer.seen, 1);
        QCOMPARE(contents(settingsPath()), working);
        QVERIFY(w.ui->pB_Mute1->isChecked());
        QCOMPARE(QFileInfo::exists(scenePath(1)), !ok);
        QCOMPARE(QFileInfo::exists(scenePath(10)), !ok);
        QCOMPARE(QFileInfo::exists(sceneNamesPath()), !ok);
        QCOMPARE(sceneMenu(w, 1)->title(), QString(ok ? "SceneMemory1" : "Intro"));
    }
};

QTEST_MAIN(TestWindowScenes)
#include "test_window_scenes.moc"
