// The reload of the stored state at start-up: what the window shows and
// what reaches the simulated unit, for an empty settings file, a linked
// pair, stored solos and assorted stored values.

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <sys/inotify.h>
#include <unistd.h>

#include "test_window_fixture.h"
#include "testtiming.h"

using namespace wintest;

// The unit must exist before the store in the app library starts looking
// for it; this object is initialised before the library's.
static unitsim::Testbed testbed(1);

namespace {

// The comparison goes through QImage because QPixmap has no equality operator. Both sides must
// match pixel for pixel, so a picture that merely looks similar does not pass.
bool sameImage(const QPixmap &a, const QString &path)
{
    return a.toImage() == QPixmap(path).toImage();
}

// Finds a widget by its object name, so the tests can loop over numbered names such as
// label_faderKnob1 to label_faderKnob16. A name or type that matches nothing is logged and gives
// null.
template <typename T>
T *child(MainWindow &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qWarning("no %s", qPrintable(name));
    return c;
}

// Reads the file as raw bytes, so two states can be compared for exact equality. A file that
// cannot be opened gives an empty array, the same as an empty file.
QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the settings file's replacements (a file renamed onto its name)
// in its folder while it lives. The temporaries' moves are watched too:
// the kernel folds a run of equal events into one.
class ReplacementCounter
{
public:
    explicit ReplacementCounter(const QString &file)
        : name(QFile::encodeName(QFileInfo(file).fileName()))
    {
        // Non-blocking, so that count() can drain the queue and return instead of waiting for the
        // next event.
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The watch is on the folder, not the file: a rename puts a new file under the name, and a
        // watch on the old file would not follow it. The settings file need not exist yet, but its
        // folder must.
        if (fd >= 0)
            watch = inotify_add_watch(fd, QFile::encodeName(QFileInfo(file).path()).constData(),
                                      IN_MOVED_FROM | IN_MOVED_TO);
    }
    // Closing the descriptor also removes its watch.
    ~ReplacementCounter()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // True only if both steps of the constructor succeeded, since watch stays -1 when there is no
    // descriptor and becomes -1 when adding the watch fails.
    bool works() const { return watch >= 0; }
    // Drains the events queued so far and returns the total since construction, not since the last
    // call. A test therefore expects 1, 2, 3 as replacements follow one another.
    int count()
    {
        // The events are read in place through a cast, so the buffer needs the alignment of the
        // event struct.
        alignas(struct inotify_event) char buffer[16384];
        ssize_t n;
        // One read can return several events. An empty queue makes read() return -1, which ends
        // the loop.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const struct inotify_event *>(p);
                // Temporaries moved away, and other files renamed in the folder, are read and
                // skipped here. The kernel pads the name with null bytes, so it is compared as a C
                // string and not by e->len.
                if ((e->mask & IN_MOVED_TO) && e->len > 0 && name == e->name)
                    ++seen;
                // Events vary in size: len is the padded length of the name that follows the fixed
                // part, and the next event starts right after it.
                p += sizeof(struct inotify_event) + e->len;
            }
        }
        return seen;
    }

private:
    // Kept in the file system's encoding, as the kernel reports names in raw bytes.
    QByteArray name;
    int fd = -1;
    int watch = -1;
    int seen = 0;
};

// The default positions of a channel with no stored EQ or compressor keys,
// as the unit receives them.
const int kDefaultEqGain = 12; // 0 dB

} // namespace

// Qt Test runs the private slots in the order of declaration. Each test builds its own window, and
// values to be reloaded must be stored before that, because the window's constructor already works
// with the settings file.
class TestWindowReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
    }

    void emptySettingsShowAndSendDefaults()
    {
        MainWindow w;
        w.show();
        // The unit is simulated outside the window's calls, so its values are polled while events
        // run. This first wait has ten seconds; the plain QTRY_COMPARE checks use the default of
        // five.
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);

        // What the unit ends with.
        for (int n = 1; n <= 16; ++n) {
            QTRY_COMPARE(input(n).fader, 0);
            QTRY_COMPARE(input(n).pan, 0);
            QTRY_COMPARE(input(n).mute, 0);
            QTRY_COMPARE(input(n).phase, 0);
            for (int b = 0; b < 4; ++b)
                QTRY_COMPARE(input(n).eq[b].on, 0);
            QTRY_COMPARE(input(n).eq[0].gain, kDefaultEqGain);
            QTRY_COMPARE(input(n).comp.on, 0);
            // Link is 1 for an unlinked input; the two inputs of a linked pair get 2 and 3, as
            // linkedPairRestored() checks.
            QTRY_COMPARE(input(n).comp.link, 1);
        }
        for (int side = 0; side < 2; ++side) {
            QTRY_COMPARE(unit().mixer().bus[side].fader, 0);
            QTRY_COMPARE(unit().mixer().bus[side].mute, 0);
        }
        for (int n = 1; n <= 8; ++n) {
            // Group 3 with number n is the source shown as COMPUTER n. The array counts from 0, so
            // line out n is at n - 1.
            QTRY_COMPARE(unit().mixer().lineOut[n - 1].group, 3);
            QTRY_COMPARE(unit().mixer().lineOut[n - 1].number, n);
        }
        QTRY_COMPARE(unit().mixer().sendStereoBus, 1);
        QTRY_COMPARE(unit().mixer().trueBypass, 0);
        // Counted after the waits above, when the other defaults have reached the unit.
        QCOMPARE(messagesWith(kTagSolo), 0);
        QVERIFY2(unit().mixer().rejected.empty(), qPrintable(rejectedCommands()));

        // What the window shows.
        for (int n = 1; n <= 16; ++n) {
            const QString s = QString::number(n);
            // Odd and even channels sit side by side, hence the two x positions. The y of 157 is
            // the 0 dB position, the same number that is stored as Fader_pos.
            QCOMPARE(child<QLabel>(w, "label_faderKnob" + s)->geometry(),
                     QRect(n % 2 ? 12 : 71, 157, 20, 30));
            QCOMPARE(child<QLabel>(w, "label_faderDisplay" + s)->text(), QString("0 dB"));
            QLabel *pan = child<QLabel>(w, "label_panKnob" + s);
            QCOMPARE(pan->geometry(), QRect(n % 2 ? 20 : 79, 128, 16, 12));
            QVERIFY(sameImage(pan->pixmap(Qt::ReturnByValue), ":Resource/track/PAN.png"));
            QLabel *panDisplay = child<QLabel>(w, "label_panDisplay" + s);
            QCOMPARE(panDisplay->text(), QString("C"));
            // isHidden() reads the label's own flag. isVisible() would also be false for a label
            // whose page or window is not on screen.
            QVERIFY(panDisplay->isHidden());
            for (const char *b : {"pB_Phase", "pB_EQ", "pB_Comp", "pB_Solo", "pB_Mute"})
                QVERIFY(!child<QPushButton>(w, b + s)->isChecked());
        }
        // k = 0 gives "1_2" and k = 7 gives "15_16". Page 0 holds the two single channels, page 1
        // the linked strip.
        for (int k = 0; k < 8; ++k) {
            const QString pair = QString::number(2 * k + 1) + "_" + QString::number(2 * k + 2);
            QCOMPARE(child<QStackedWidget>(w, "sW_channel" + pair)->currentIndex(), 0);
        }
        for (int n = 1; n <= 8; ++n) {
            QCOMPARE(child<QComboBox>(w, "cB_LineOut" + QString::number(n))->currentText(),
                     "COMPUTER " + QString::number(n));
        }
        QVERIFY(w.ui->cB_ToStereoBus->isChecked());
        QVERIFY(w.ui->pB_ToStereoBus->isChecked());
        // This button stays disabled with the setting on or off; only its checked state follows
        // the setting.
        QVERIFY(!w.ui->pB_ToStereoBus->isEnabled());
        QVERIFY(w.ui->rB_MixerTrueBypass_off->isChecked());
        QVERIFY(w.ui->pB_Phase1->isEnabled());
        for (int s = 1; s <= 10; ++s) {
            QCOMPARE(child<QMenu>(w, "menuSceneMemory" + QString::number(s))->title(),
                     "SceneMemory" + QString::number(s));
        }
    }

    // A reload that finds no settings file stores every default, and does
    // so with one replacement of the file, not one per default; so does
    // "Initialize".
    void defaultsStoredInOneReplacement()
    {
        QVERIFY(!QFile::exists(settingsPath()));
        // Must be created before the window, as only events after the watch was added are seen.
        ReplacementCounter replacements(settingsPath());
        QVERIFY(replacements.works());
        MainWindow w;
        // The window is not shown and no events are run first, so the defaults must be stored by
        // the constructor itself.
        QCOMPARE(replacements.count(), 1);
        const auto storedDefaults = [] {
            for (int n = 1; n <= 16; ++n) {
                const QString track = "Track" + QString::number(n);
                QCOMPARE(storedValue(track + "/Fader_pos").toString(), QString("157"));
                QCOMPARE(storedValue(track + "/Fader_value").toString(), QString("0"));
                QCOMPARE(storedValue(track + "/Pan_pos").toString(), QString(n % 2 ? "20" : "79"));
                QCOMPARE(storedValue(track + "/Pan_value").toString(), QString("C"));
            }
            // Stored as the index in the combo box, where COMPUTER 1 has index 2: line out 1
            // stores 2 and line out 8 stores 9.
            for (int n = 1; n <= 8; ++n)
                QCOMPARE(storedValue("LineOut" + QString::number(n) + "/LineOutSettings").toInt(), n + 1);
            QCOMPARE(storedValue("Master/Fader_pos").toString(), QString("157"));
            QCOMPARE(storedValue("Misc/ComputerOutToStereoBus").toString(), QString("true"));
            QCOMPARE(storedValue("Misc/MixerTrueBypass").toString(), QString("false"));
        };
        storedDefaults();
        const QByteArray firstStart = fileText(settingsPath());

        // Something to reset, stored as a user would, one replacement.
        w.ui->pB_Mute1->click();
        QCOMPARE(replacements.count(), 2);
        BoxAnswer ok{"This operation initializes all parameters", QMessageBox::Ok, 0, {}};
        // The watcher must be in place before the action is triggered, because the box has to be
        // answered by the time trigger() returns.
        std::unique_ptr<ModalWatcher> watcher(answerBoxes(&ok));
        w.findChild<QAction *>("actionSettings_Reset")->trigger();
        QCOMPARE(ok.seen, 1);
        QCOMPARE(replacements.count(), 3);
        storedDefaults();
        // Stronger than the checks of single keys: the reset must leave no extra key, such as one
        // from the mute click.
        QCOMPARE(fileText(settingsPath()), firstStart);
    }

    // A linked pair comes back on its linked page with the pair's fader,
    // mute and EQ/compressor state, sent to both inputs after the inputs'
    // own values.
    void linkedPairRestored()
    {
        storeValue("Track7_8/Link", true);
        storeValue("Track7_8/Fader_pos", 200);
        storeValue("Track7_8/Fader_value", "-12");
        storeValue("Track7_8/Mute", true);
        storeValue("Track7_8/Eq", true);
        storeValue("Track7_8/Comp", true);
        // The channels' own values differ from the pair's, so the checks can tell which keys each
        // page and each input took.
        storeValue("Track7/Fader_pos", 170);
        storeValue("Track7/Fader_value", "-3");
        storeValue("Track8/Fader_value", "-6");
        // The step is (101 - 1) / 5 = 20. Track 8's position 11 would give 2, so a gain of 20 on
        // both inputs shows that the odd channel's key serves the pair.
        storeValue("Track7/EqHighGainPos", 101);  // gain step 20
        storeValue("Track8/EqHighGainPos", 11);   // ignored while linked
        storeValue("Track8/Mute", false);
        // A Link flag under a channel key means nothing.
        storeValue("Track9/Link", true);
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);

        QCOMPARE(w.ui->sW_channel7_8->currentIndex(), 1);
        QCOMPARE(w.ui->sW_channel9_10->currentIndex(), 0);
        QCOMPARE(w.ui->label_faderKnob7_8->geometry(), QRect(35, 200, 20, 30));
        QCOMPARE(w.ui->label_faderDisplay7_8->text(), QString("-12 dB"));
        QVERIFY(w.ui->pB_Mute7_8->isChecked());
        QVERIFY(w.ui->pB_EQ7_8->isChecked());
        QVERIFY(w.ui->pB_Comp7_8->isChecked());
        // The mono page is restored from the channels' own keys.
        QCOMPARE(w.ui->label_faderKnob7->geometry(), QRect(12, 170, 20, 30));
        QCOMPARE(w.ui->label_faderDisplay8->text(), QString("-6 dB"));
        QVERIFY(!w.ui->pB_Mute8->isChecked());

        // Input 7 has its own fader value of -3 and input 8 has -6. Waiting for -12 on both lets
        // those pass first and fails if the pair's value is not the last one sent.
        for (int n : {7, 8}) {
            QTRY_COMPARE(input(n).fader, -12);
            QTRY_COMPARE(input(n).mute, 1);
            QTRY_COMPARE(input(n).eq[3].on, 1);
            QTRY_COMPARE(input(n).eq[3].gain, 20);
            QTRY_COMPARE(input(n).comp.on, 1);
        }
        QTRY_COMPARE(input(7).comp.link, 2);
        QTRY_COMPARE(input(8).comp.link, 3);
        QTRY_COMPARE(input(9).comp.link, 1);
        QCOMPARE(input(9).eq[3].on, 0);
    }

    // Stored solos come back on the buttons only; the mutes they imposed
    // are ordinary stored mutes and are sent.
    void soloShownNotSent()
    {
        storeValue("Track3/Solo", true);
        storeValue("Track5_6/Solo", true);
        storeValue("Track4/Mute", true);
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        QVERIFY(w.ui->pB_Solo3->isChecked());
        QVERIFY(w.ui->pB_Solo5_6->isChecked());
        QVERIFY(!w.ui->pB_Solo4->isChecked());
        QTRY_COMPARE(input(4).mute, 1);
        // Waiting for these values first means the solo count below is taken after they have
        // reached the unit.
        for (int n = 1; n <= 16; ++n)
            QTRY_COMPARE(input(n).pan, 0);
        QTRY_COMPARE(unit().mixer().trueBypass, 0);
        QCOMPARE(messagesWith(kTagSolo), 0);
        QCOMPARE(input(3).solo, unitsim::kUnset);
    }

    void storedValuesShownAndSent()
    {
        storeValue("Track1/Fader_pos", 245);
        storeValue("Track1/Fader_value", "infinity ");
        storeValue("Track2/Fader_pos", 200);
        storeValue("Track2/Fader_value", "3");      // the text wins over the position
        storeValue("Track3/Pan_pos", 20);
        storeValue("Track3/Pan_value", "L5");       // label, not position, picks the picture
        storeValue("Track4/Pan_pos", 89);
        storeValue("Track4/Pan_value", "R10");
        storeValue("Track6/Phase", true);
        storeValue("LineOut5/LineOutSettings", 4);  // COMPUTER 3
        storeValue("LineOut2/LineOutSettings", 0);  // MASTER L
        storeValue("Misc/ComputerOutToStereoBus", false);
        storeValue("Misc/MixerTrueBypass", true);
        storeValue("Track2/Name", "Kick");
        {
            // The inner block ends the life of this QSettings object, which writes the name to
            // disk before the window is built.
            QSettings names(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, SCENE_FILE_NAME);
            names.setIniCodec("UTF-8");
            names.setValue("SceneMemory/SceneMemory3", "Live");
        }
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);

        QCOMPARE(w.ui->label_faderDisplay1->text(), QString("infinity "));
        QCOMPARE(w.ui->label_faderKnob2->geometry(), QRect(71, 200, 20, 30));
        QCOMPARE(w.ui->label_faderDisplay2->text(), QString("3 dB"));
        QCOMPARE(w.ui->label_panKnob3->x(), 20);
        QVERIFY(sameImage(w.ui->label_panKnob3->pixmap(Qt::ReturnByValue),
                          ":Resource/track/PAN_c.png"));
        // The right half of the linked page is filled from the even channel's keys even though the
        // pair is not linked; the phase buttons below follow the same rule.
        QCOMPARE(w.ui->label_panKnob3_4_R->x(), 89);
        QCOMPARE(w.ui->label_panDisplay3_4_R->text(), QString("R10"));
        QVERIFY(w.ui->pB_Phase6->isChecked());
        QVERIFY(w.ui->pB_Phase5_6_R->isChecked());
        QVERIFY(!w.ui->pB_Phase5_6_L->isChecked());
        QCOMPARE(w.ui->cB_LineOut5->currentText(), QString("COMPUTER 3"));
        QVERIFY(sameImage(w.ui->label_LineOut5Arrow->pixmap(Qt::ReturnByValue),
                          ":Resource/arow_Tessor/arrow_Tessor_cp-3.png"));
        QCOMPARE(w.ui->cB_LineOut2->currentText(), QString("MASTER L"));
        QVERIFY(!w.ui->cB_ToStereoBus->isChecked());
        QVERIFY(!w.ui->pB_ToStereoBus->isChecked());
        QVERIFY(!w.ui->pB_ToStereoBus->isEnabled());
        QVERIFY(w.ui->rB_MixerTrueBypass_on->isChecked());
        // With true bypass on, the EQ and Analog buttons are disabled and the equalizer's label
        // reads Bypass.
        QVERIFY(!w.ui->pB_EQ1->isEnabled());
        QVERIFY(!w.ui->pB_Analog1->isEnabled());
        QCOMPARE(w.ui->label_Equalizer->text(), QString("Bypass"));
        QCOMPARE(w.ui->lineEdit_ch2->text(), QString("Kick"));
        QCOMPARE(w.ui->menuSceneMemory3->title(), QString("Live"));

        QTRY_COMPARE(input(1).fader, kMinusInfinity);
        QTRY_COMPARE(input(2).fader, 3);
        // The label's number is scaled from 20 steps to 127 and rounded to the nearest whole
        // number; left is negative.
        QTRY_COMPARE(input(3).pan, -32);  // 5 * 127 / 20 = 31.75
        QTRY_COMPARE(input(4).pan, 64);   // 10 * 127 / 20 = 63.5
        QTRY_COMPARE(input(6).phase, 1);
        QTRY_COMPARE(input(5).phase, 0);
        // Line out 5 is at index 4. Its stored index 4 is COMPUTER 3, so group 3 and number 3 are
        // expected; MASTER L on line out 2 arrives as group 2, number 1.
        QTRY_COMPARE(unit().mixer().lineOut[4].group, 3);
        QTRY_COMPARE(unit().mixer().lineOut[4].number, 3);
        QTRY_COMPARE(unit().mixer().lineOut[1].group, 2);
        QTRY_COMPARE(unit().mixer().lineOut[1].number, 1);
        QTRY_COMPARE(unit().mixer().sendStereoBus, 0);
        QTRY_COMPARE(unit().mixer().trueBypass, 1);
    }
};

// Supplies a main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestWindowReload)
#include "test_window_reload.moc"
