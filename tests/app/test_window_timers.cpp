// The window's 100 ms tick against the simulated unit: the reload when the
// unit is found, metering into the bars and peak lights, the gain-reduction
// bar of the selected strip, a failed meter read, and the single disconnect
// warning across unplug and re-plug.

#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>

#include "test_window_fixture.h"
#include "testtiming.h"

using namespace wintest;

namespace {

unitsim::UnitOptions startOptions()
{
    unitsim::UnitOptions o;
    o.plugged = qEnvironmentVariableIsEmpty("WINTEST_START_UNPLUGGED");
    return o;
}

// Messages printed from the start of static initialisation on, before the
// application object exists.
QMutex messageLock;
QStringList earlyMessages;
QtMessageHandler defaultHandler = nullptr;

// Any thread may print.
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    {
        QMutexLocker lock(&messageLock);
        earlyMessages << msg;
    }
    if (defaultHandler)
        defaultHandler(type, context, msg);
}

const bool collecting = (defaultHandler = qInstallMessageHandler(keepMessage), true);

} // namespace

// The unit must exist before the store in the app library starts looking
// for it; this object is initialised before the library's.
static unitsim::Testbed testbed(1, startOptions());

namespace {

const char *const kWarningText = "- Mox-Tessor -\n Please insert USB cable";

int visibleWarnings()
{
    int n = 0;
    for (QWidget *t : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(t);
        if (box && box->isVisible() && box->windowTitle() == kWarningTitle)
            ++n;
    }
    return n;
}

// Answers every disconnect warning. The timers go on while the box is open:
// the watch keeps it open for a number of ticks and counts the warnings on
// screen meanwhile, then presses OK. heldAllTicks tells whether the ticks
// came while it waited.
struct WarningWatch {
    QWidget *window = nullptr;
    QTimer *ticker = nullptr;
    int holdTicks = 10;
    int boxes = 0;
    int mostOnScreen = 0;
    bool heldAllTicks = true;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    QMessageBox::StandardButtons buttons;
    ModalWatcher watcher{[this](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || box->windowTitle() != kWarningTitle)
            return false;
        ++boxes;
        text = box->text();
        icon = box->icon();
        parent = box->parentWidget();
        buttons = box->standardButtons();
        if (ticker) {
            QSignalSpy ticks(ticker, SIGNAL(timeout()));
            heldAllTicks = testtime::waitFor([&] {
                mostOnScreen = qMax(mostOnScreen, visibleWarnings());
                return ticks.count() >= holdTicks;
            }, holdTicks * 100 + 5000) && heldAllTicks;
        }
        mostOnScreen = qMax(mostOnScreen, visibleWarnings());
        box->button(QMessageBox::Ok)->click();
        return true;
    }};
};

// Notes every disconnect warning and leaves it open for the test to answer.
// A box still open after a long while is answered, so that a window whose
// timers stopped under the box cannot hold the test until its time-out.
struct OpenWarnings {
    int boxes = 0;
    QPointer<QMessageBox> box;
    ModalWatcher watcher{[this](QWidget *w) {
        auto *b = qobject_cast<QMessageBox *>(w);
        if (!b || b->windowTitle() != kWarningTitle)
            return false;
        ++boxes;
        box = b;
        QTimer::singleShot(testtime::allowed(30000), b, [b] { b->button(QMessageBox::Ok)->click(); });
        return true;
    }};
    bool open() const { return box && box->isVisible(); }
};

// Lets n ticks of the 100 ms timer pass.
void waitTicks(MainWindow &w, int n)
{
    QSignalSpy ticks(&w.timer100ms, SIGNAL(timeout()));
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= n, n * 100 + 5000);
}

int barTop(const QLabel *bar)
{
    return bar->y() - DrawLevelMeter::kBarTopRow;
}

} // namespace

class TestWindowTimers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
    }

    // The constructor sends the stored state and the first tick that finds
    // the unit sends it again; the unit ends with the stored values.
    void reloadOnFirstPresence()
    {
        storeValue("Track5/Fader_pos", 190);
        storeValue("Track5/Fader_value", "-20");
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        QTRY_COMPARE(input(5).fader, -20);
        QTRY_COMPARE(input(6).fader, 0);
        waitTicks(w, 5);
        QCOMPARE(reloadsReceived(), 2);
    }

    // Levels reach both views of a pair and the stereo bus at once; a bar
    // at full scale lights its peak, which goes out once the level falls.
    void meteringIntoBars()
    {
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        unit().setLevel(4, 3, 32768);  // 0 dBFS
        unit().setLevel(4, 4, 3276);   // -20 dB
        unit().setLevel(2, 2, 32768);
        QTRY_COMPARE(barTop(w.ui->label_LevelMeter3), 0);
        QCOMPARE(barTop(w.ui->label_LevelMeter3_4_L), 0);
        QTRY_VERIFY(barTop(w.ui->label_LevelMeter4) > 30 && barTop(w.ui->label_LevelMeter4) < 50);
        QCOMPARE(barTop(w.ui->label_LevelMeter3_4_R), barTop(w.ui->label_LevelMeter4));
        QTRY_COMPARE(barTop(w.ui->label_LevelMeterMasterR), 0);
        QCOMPARE(barTop(w.ui->label_LevelMeterMasterL), 106);
        QVERIFY(w.ui->label_Peak3->isVisible());
        QVERIFY(!w.ui->label_Peak3_4_L->isHidden()); // lit on the hidden linked page too
        QVERIFY(w.ui->label_PeakMasterR->isVisible());
        QVERIFY(!w.ui->label_Peak4->isVisible());

        unit().setLevel(4, 3, 0);
        // Falls two pixels a tick, and the peak ages out within two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(barTop(w.ui->label_LevelMeter3) >= 4, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.ui->label_Peak3->isVisible(), 5000);
        QVERIFY(w.ui->label_PeakMasterR->isVisible());
    }

    // The gain-reduction bar follows the selected strip only.
    void gainReductionOfSelection()
    {
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        const QRect before = w.ui->label_GRMeter->geometry();
        unit().setGainReduction(7, 2067); // -24 dB, the longest bar
        waitTicks(w, 5);
        QCOMPARE(w.ui->label_GRMeter->geometry(), before);

        w.ui->pB_Analog7->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track7"));
        QTRY_VERIFY(w.ui->label_GRMeter->geometry() != before);
        QTRY_VERIFY(w.ui->label_GRMeter->height() > before.height() + 20);
        const int longest = w.ui->label_GRMeter->height();

        // A linked pair shows its odd channel's reduction.
        w.ui->pB_LinkOn7_8->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track7_8"));
        unit().setGainReduction(8, 2067);
        unit().setGainReduction(7, 32768); // none
        QTRY_VERIFY(w.ui->label_GRMeter->height() < longest - 20);
    }

    // A meter read that fails drops the handle; the unit is found again at
    // once, so nothing is shown and metering goes on.
    void failedMeterReadRecovers()
    {
        WarningWatch warnings;
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        unit().setLevel(4, 1, 32768);
        QTRY_COMPARE(barTop(w.ui->label_LevelMeter1), 0);
        unit().setLevel(4, 1, 0);
        unit().failNext(6);
        waitTicks(w, 10);
        unit().setLevel(4, 1, 3276);
        QTRY_VERIFY_WITH_TIMEOUT(barTop(w.ui->label_LevelMeter1) > 30
                                     && barTop(w.ui->label_LevelMeter1) < 50, 5000);
        QCOMPARE(warnings.boxes, 0);
        QCOMPARE(reloadsReceived(), 2);
    }

    // Unplugging warns once, however many ticks pass; re-plugging reloads
    // and re-sends the stored state without a warning; the next loss warns
    // again.
    void unplugWarnsOnceReplugReloads()
    {
        WarningWatch warnings;
        MainWindow w;
        warnings.ticker = &w.timer100ms;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(input(16).pan, 0, 10000);

        unit().unplug();
        QTRY_COMPARE_WITH_TIMEOUT(warnings.boxes, 1, 5000);
        QVERIFY(warnings.heldAllTicks);
        QCOMPARE(warnings.mostOnScreen, 1);
        QCOMPARE(warnings.text, QString(kWarningText));
        QCOMPARE(warnings.icon, QMessageBox::Warning);
        QCOMPARE(warnings.parent, &w);
        QCOMPARE(warnings.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        waitTicks(w, 5);
        QCOMPARE(warnings.boxes, 1);

        storeValue("Track9/Fader_pos", 245);
        storeValue("Track9/Fader_value", "infinity ");
        unit().plug();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 3, 10000);
        QTRY_COMPARE(input(9).fader, kMinusInfinity);
        QTRY_COMPARE(unit().mixer().trueBypass, 0);
        QTRY_COMPARE(unit().mixer().sendStereoBus, 1);
        QTRY_COMPARE(input(16).pan, 0);
        waitTicks(w, 10);
        QCOMPARE(warnings.boxes, 1);
        QCOMPARE(reloadsReceived(), 3);

        warnings.holdTicks = 0;
        unit().unplug();
        QTRY_COMPARE_WITH_TIMEOUT(warnings.boxes, 2, 5000);
    }

    // The warning waits for OK without stopping the timers: a unit plugged
    // back in meanwhile gets the whole stored state at once and its meters
    // run, all under the open box; a second loss before OK adds no box, and
    // the first loss after OK warns again.
    void replugWhileWarningOpen()
    {
        OpenWarnings warnings;
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(input(16).pan, 0, 10000);

        unit().unplug();
        QTRY_COMPARE_WITH_TIMEOUT(warnings.boxes, 1, 5000);
        QVERIFY(warnings.open());
        QVERIFY(warnings.box->isModal());

        // Stored while the box is open: only the reload after the re-plug
        // can bring these to the unit.
        storeValue("Track9/Fader_pos", 245);
        storeValue("Track9/Fader_value", "infinity ");
        storeValue("Track5/Eq", true);
        storeValue("Track5/EqHighGainPos", 101);  // gain step (101 - 1) / 5 = 20
        storeValue("Track3_4/Link", true);
        storeValue("Track3_4/Mute", true);
        storeValue("LineOut2/LineOutSettings", 0); // MASTER L: group 2, number 1
        unit().plug();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 3, 10000);
        QVERIFY(warnings.open());

        // The re-plugged unit started from nothing: every field below was
        // set by that one reload.
        for (int n = 1; n <= 16; ++n) {
            QTRY_VERIFY(input(n).fader != unitsim::kUnset);
            QTRY_VERIFY(input(n).pan != unitsim::kUnset);
            QTRY_VERIFY(input(n).mute != unitsim::kUnset);
            QTRY_VERIFY(input(n).phase != unitsim::kUnset);
            for (int b = 0; b < 4; ++b)
                QTRY_VERIFY(input(n).eq[b].on != unitsim::kUnset);
            QTRY_VERIFY(input(n).comp.on != unitsim::kUnset);
        }
        QCOMPARE(input(9).fader, kMinusInfinity);
        QCOMPARE(input(10).fader, 0);
        QCOMPARE(input(5).eq[3].on, 1);
        QCOMPARE(input(5).eq[3].gain, 20);
        QCOMPARE(input(6).eq[3].on, 0);
        QCOMPARE(input(3).mute, 1);
        QCOMPARE(input(4).mute, 1);
        QCOMPARE(input(3).comp.link, 2);
        QCOMPARE(input(4).comp.link, 3);
        QCOMPARE(unit().mixer().lineOut[1].group, 2);
        QCOMPARE(unit().mixer().lineOut[1].number, 1);
        QCOMPARE(unit().mixer().sendStereoBus, 1);
        QCOMPARE(unit().mixer().trueBypass, 0);
        QVERIFY2(unit().mixer().rejected.empty(), qPrintable(rejectedCommands()));
        QCOMPARE(w.ui->sW_channel3_4->currentIndex(), 1);

        unit().setLevel(4, 7, 32768); // 0 dBFS
        QTRY_COMPARE(barTop(w.ui->label_LevelMeter7), 0);
        QVERIFY(warnings.open());
        QCOMPARE(visibleWarnings(), 1);

        // Lost again before OK: the open box already says so. The reload on
        // the next re-plug shows that the loss was noticed.
        unit().unplug();
        waitTicks(w, 10);
        QCOMPARE(warnings.boxes, 1);
        QCOMPARE(visibleWarnings(), 1);
        unit().plug();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 4, 10000);
        QTRY_COMPARE(input(9).fader, kMinusInfinity);
        QVERIFY(warnings.open());

        warnings.box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(warnings.box.isNull());
        QCOMPARE(visibleWarnings(), 0);
        waitTicks(w, 5);
        QCOMPARE(warnings.boxes, 1);

        unit().unplug();
        QTRY_COMPARE_WITH_TIMEOUT(warnings.boxes, 2, 5000);
        QCOMPARE(visibleWarnings(), 1);
        warnings.box->button(QMessageBox::Ok)->click();
    }

    // A reload that runs while a fader or pan knob is held (the unit found
    // again) must not make the rest of the gesture address another strip.
    void reloadDuringGesture()
    {
        WarningWatch warnings;
        warnings.holdTicks = 0;
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(input(16).pan, 0, 10000);

        QLabel *faderKnob = w.ui->label_faderKnob3;
        QLabel *panKnob = w.ui->label_panKnob5;
        const QPoint faderStart = faderKnob->mapToGlobal(QPoint(10, 15));
        const QPoint panStart = panKnob->mapToGlobal(QPoint(8, 6));
        mouseAt(faderKnob, QEvent::MouseButtonPress, faderStart);
        mouseAt(faderKnob, QEvent::MouseMove, faderStart + QPoint(0, 10));
        QCOMPARE(faderKnob->y(), 167);

        unit().unplug();
        QTRY_COMPARE_WITH_TIMEOUT(warnings.boxes, 1, 5000);
        unit().plug();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 3, 10000);
        QTRY_COMPARE(input(16).pan, 0);

        mouseAt(faderKnob, QEvent::MouseMove, faderStart + QPoint(0, 20));
        QCOMPARE(faderKnob->y(), 177);
        QCOMPARE(storedValue("Track3/Fader_pos").toInt(), 177);
        QCOMPARE(storedValue("Track16/Fader_pos").toInt(), 157);
        QCOMPARE(w.ui->label_faderDisplay16->text(), QString("0 dB"));
        const int level = w.ui->label_faderDisplay3->text().section(' ', 0, 0).toInt();
        QVERIFY(level < 0);
        QTRY_COMPARE(input(3).fader, level);
        QCOMPARE(input(16).fader, 0);
        mouseAt(faderKnob, QEvent::MouseButtonRelease, faderStart + QPoint(0, 20), Qt::NoButton);

        // The same for a pan knob held across a reload.
        mouseAt(panKnob, QEvent::MouseButtonPress, panStart);
        unit().unplug();
        QTRY_COMPARE_WITH_TIMEOUT(warnings.boxes, 2, 5000);
        unit().plug();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 4, 10000);
        QTRY_COMPARE(input(16).pan, 0);
        mouseAt(panKnob, QEvent::MouseMove, panStart + QPoint(4, 0));
        QCOMPARE(storedValue("Track5/Pan_value").toString(), QString("R4"));
        QCOMPARE(storedValue("Track16/Pan_value").toString(), QString("C"));
        QTRY_COMPARE(input(5).pan, 25); // 4 * 127 / 20 = 25.4
        QCOMPARE(input(16).pan, 0);
        mouseAt(panKnob, QEvent::MouseButtonRelease, panStart + QPoint(4, 0), Qt::NoButton);
    }

    // The device thread is started before the application object exists;
    // its event loop must wait for it rather than complain.
    void deviceThreadWaitsForApplication()
    {
        QVERIFY(collecting);
        MainWindow w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);
        QTRY_COMPARE(input(16).pan, 0);
        QMutexLocker lock(&messageLock);
        for (const QString &m : earlyMessages)
            QVERIFY2(!m.contains("QEventLoop"), qPrintable(m));
    }

    // Run with the unit unplugged at start: no warning and no reload until
    // it arrives, then one reload.
    void plugInLater()
    {
        QVERIFY(!unit().isPlugged());
        WarningWatch warnings;
        MainWindow w;
        w.show();
        waitTicks(w, 10);
        QCOMPARE(warnings.boxes, 0);
        unit().plug();
        QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 1, 10000);
        QTRY_COMPARE(input(1).fader, 0);
        QTRY_COMPARE(input(2).pan, 0);
        waitTicks(w, 10);
        QCOMPARE(warnings.boxes, 0);
        QCOMPARE(reloadsReceived(), 1);
    }
};

QTEST_MAIN(TestWindowTimers)
#include "test_window_timers.moc"
