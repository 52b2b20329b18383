// The strip handlers through the real window against the simulated unit:
// fader and pan gestures, selection, the phase twins, the software solo
// and the stereo link.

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

const QString kMonoSelected = QStringLiteral(":/Resource/track/Tessor_1-16_s.png");
const QString kMonoPlain = QStringLiteral(":/Resource/track/Tessor_track.png");
const QString kLinkSelected = QStringLiteral(":/Resource/track/Tessor_LINK_s.png");
const QString kLinkPlain = QStringLiteral(":/Resource/track/Tessor_LINK.png");

bool shows(const QLabel *label, const QString &path)
{
    const QImage expected = QPixmap(path).toImage();
    return !expected.isNull() && label->pixmap(Qt::ReturnByValue).toImage() == expected;
}

// The decibels a fader display shows, minus infinity as the device's -127.
int shownLevel(const QLabel *display)
{
    const QString first = display->text().section(' ', 0, 0);
    return first == "infinity" ? kMinusInfinity : first.toInt();
}

template <typename T>
T *child(MainWindow &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qFatal("no %s", qPrintable(name));
    return c;
}

QPushButton *button(MainWindow &w, const QString &name) { return child<QPushButton>(w, name); }

// Window shown and both start-up reloads on the unit.
} // namespace

class TestWindowStrips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
    }

    // A drag moves the cap by the pointer's travel, labels it and sends the
    // level; a double-click goes back to 0 dB.
    void faderDragMono()
    {
        START_WINDOW(w);
        drag(w.ui->label_faderKnob3, 0, 40);
        QCOMPARE(w.ui->label_faderKnob3->geometry(), QRect(12, 197, 20, 30));
        const int level = shownLevel(w.ui->label_faderDisplay3);
        QVERIFY2(level < 0 && level > -96, qPrintable(w.ui->label_faderDisplay3->text()));
        QTRY_COMPARE(input(3).fader, level);
        QCOMPARE(storedValue("Track3/Fader_pos").toInt(), 197);
        QCOMPARE(input(4).fader, 0);

        // Past the bottom: minus infinity, without " dB".
        drag(w.ui->label_faderKnob4, 0, 200);
        QCOMPARE(w.ui->label_faderKnob4->geometry(), QRect(71, 245, 20, 30));
        QCOMPARE(w.ui->label_faderDisplay4->text(), QString("infinity "));
        QTRY_COMPARE(input(4).fader, kMinusInfinity);

        doubleClick(w.ui->label_faderKnob3);
        QCOMPARE(w.ui->label_faderKnob3->y(), 157);
        QCOMPARE(w.ui->label_faderDisplay3->text(), QString("0 dB"));
        QTRY_COMPARE(input(3).fader, 0);
        QCOMPARE(storedValue("Track3/Fader_value").toString(), QString("0"));
    }

    void faderDragMaster()
    {
        START_WINDOW(w);
        drag(w.ui->label_masterFaderKnob, 0, -20);
        QCOMPARE(w.ui->label_masterFaderKnob->geometry(), QRect(17, 144, 20, 30));
        QCOMPARE(w.ui->label_masterFaderDisplay->text(), QString("6 dB"));
        QTRY_COMPARE(unit().mixer().bus[0].fader, 6);
        QTRY_COMPARE(unit().mixer().bus[1].fader, 6);
        QCOMPARE(storedValue("Master/Fader_value").toString(), QString("6"));
    }

    // Either knob of a channel moves both and writes both labels; only the
    // pressed knob's label shows, and only while it is held.
    void panDragMovesBothKnobs()
    {
        START_WINDOW(w);
        const QPoint start = centreOf(w.ui->label_panKnob1_2_R);
        mouseAt(w.ui->label_panKnob1_2_R, QEvent::MouseButtonPress, start);
        QVERIFY(!w.ui->label_panDisplay1_2_R->isHidden());
        QVERIFY(w.ui->label_panDisplay2->isHidden());
        mouseAt(w.ui->label_panKnob1_2_R, QEvent::MouseMove, start + QPoint(-5, 0));
        mouseAt(w.ui->label_panKnob1_2_R, QEvent::MouseMove, start + QPoint(-10, 0));
        QCOMPARE(w.ui->label_panKnob2->x(), 69);
        QCOMPARE(w.ui->label_panKnob1_2_R->x(), 69);
        QCOMPARE(w.ui->label_panDisplay2->text(), QString("L10"));
        QCOMPARE(w.ui->label_panDisplay1_2_R->text(), QString("L10"));
        QVERIFY(shows(w.ui->label_panKnob2, ":Resource/track/PAN_c.png"));
        // Clamped at the even channel's left end.
        mouseAt(w.ui->label_panKnob1_2_R, QEvent::MouseMove, start + QPoint(-60, 0));
        QCOMPARE(w.ui->label_panKnob2->x(), 59);
        mouseAt(w.ui->label_panKnob1_2_R, QEvent::MouseButtonRelease, start + QPoint(-60, 0),
                Qt::NoButton);
        QVERIFY(w.ui->label_panDisplay1_2_R->isHidden());
        QTRY_COMPARE(input(2).pan, -127);
        QCOMPARE(storedValue("Track2/Pan_value").toString(), QString("L20"));
        QCOMPARE(input(1).pan, 0);

        drag(w.ui->label_panKnob1, 7, 0);
        QCOMPARE(w.ui->label_panKnob1_2_L->x(), 27);
        QTRY_COMPARE(input(1).pan, 44); // R7: 7 * 127 / 20 = 44.45
        doubleClick(w.ui->label_panKnob1_2_L);
        QCOMPARE(w.ui->label_panKnob1->x(), 20);
        QVERIFY(shows(w.ui->label_panKnob1, ":Resource/track/PAN.png"));
        QVERIFY(w.ui->label_panDisplay1_2_L->isHidden());
        QTRY_COMPARE(input(1).pan, 0);
    }

    // Selecting swaps plate pictures, stores the flag and loads the editor;
    // a pair's selection gives way to a mono strip's and back to none.
    void selectPlatesAndEditor()
    {
        storeValue("Track3/EqHighGainPos", 101);
        storeValue("Track3/CompThresholdPos", 40);
        storeValue("Track1_2/Link", true);
        storeValue("Track1_2/EqHighGainPos", 11);
        START_WINDOW(w);
        QLabel expected;

        w.ui->pB_Analog1_2->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track1_2"));
        QVERIFY(shows(w.ui->st1_2, kLinkSelected));
        DialControl::setGainEncValue(&expected, 11);
        QCOMPARE(w.ui->label_HighGainDisp->text(), expected.text());

        w.ui->pB_Analog3->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
        QVERIFY(!w.ui->pB_Analog1_2->isChecked());
        QVERIFY(shows(w.ui->st1_2, kLinkPlain));
        QVERIFY(shows(w.ui->mono3, kMonoSelected));
        QCOMPARE(storedValue("Track3/Select").toBool(), true);
        DialControl::setGainEncValue(&expected, 101);
        QCOMPARE(w.ui->label_HighGainDisp->text(), expected.text());
        DialControl::setCompThresholdEncValue(&expected, 40);
        QCOMPARE(w.ui->label_ThresholdDisp->text(), expected.text());
        QVERIFY(shows(w.ui->label_GRMeter, ":/Resource/track/GR_active.png"));

        w.ui->pB_Analog3->click();
        QCOMPARE(ChannelControl::selectedCh, QString("none"));
        QVERIFY(shows(w.ui->mono3, kMonoPlain));
        QCOMPARE(storedValue("Track3/Select").toBool(), false);
        QVERIFY(shows(w.ui->label_GRMeter, ":/Resource/track/GR_passive.png"));
        // The editor keeps what it showed.
        QCOMPARE(w.ui->label_ThresholdDisp->text(), expected.text());
    }

    void phaseTwins_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<QString>("phaseKey");
        QTest::newRow("monoEven") << "pB_Phase2" << 2 << "pB_Phase1_2_R" << "Track1_2_R";
        QTest::newRow("monoOdd") << "pB_Phase9" << 9 << "pB_Phase9_10_L" << "Track9_10_L";
        QTest::newRow("linkedLeft") << "pB_Phase3_4_L" << 3 << "pB_Phase3" << "Track3_4_L";
        QTest::newRow("linkedRight") << "pB_Phase15_16_R" << 16 << "pB_Phase16" << "Track15_16_R";
    }

    // Both buttons of a channel show its phase; the channel's input gets it
    // and the linked-page key only stores it.
    void phaseTwins()
    {
        QFETCH(QString, clicked);
        QFETCH(int, channel);
        QFETCH(QString, twin);
        QFETCH(QString, phaseKey);
        START_WINDOW(w);
        const int partner = channel % 2 ? channel + 1 : channel - 1;

        button(w, clicked)->click();
        QVERIFY(button(w, twin)->isChecked());
        QTRY_COMPARE(input(channel).phase, 1);
        QCOMPARE(storedValue("Track" + QString::number(channel) + "/Phase").toBool(), true);
        QCOMPARE(storedValue(phaseKey + "/Phase").toBool(), true);
        QVERIFY(!button(w, "pB_Phase" + QString::number(partner))->isChecked());
        QCOMPARE(input(partner).phase, 0);

        button(w, twin)->click();
        QVERIFY(!button(w, clicked)->isChecked());
        QTRY_COMPARE(input(channel).phase, 0);
    }

    // The first solo mutes every other strip; a second only unmutes its own;
    // releasing one of two mutes it again; the last release restores the
    // user's mutes and leaves the stereo bus alone throughout.
    void softwareSolo()
    {
        START_WINDOW(w);
        w.ui->pB_Mute5->click();
        w.ui->pB_Mute9->click();
        QTRY_COMPARE(input(9).mute, 1);

        w.ui->pB_Solo3->click();
        QTRY_COMPARE(input(3).solo, 1);
        for (int n = 1; n <= 16; ++n) {
            if (n != 3)
                QTRY_COMPARE(input(n).mute, 1);
        }
        QTRY_COMPARE(input(3).mute, 0);
        QVERIFY(!w.ui->pB_Mute3->isChecked());
        QVERIFY(w.ui->pB_Mute4->isChecked());
        QVERIFY(w.ui->pB_Mute3_4->isChecked()); // the hidden linked strip too
        QVERIFY(!w.ui->pB_masterMute->isChecked());

        w.ui->pB_Solo9->click();
        QTRY_COMPARE(input(9).solo, 1);
        QTRY_COMPARE(input(9).mute, 0);
        QVERIFY(!w.ui->pB_Mute9->isChecked());
        QCOMPARE(input(4).mute, 1);

        w.ui->pB_Solo9->click();
        QTRY_COMPARE(input(9).solo, 0);
        QTRY_COMPARE(input(9).mute, 1);
        QVERIFY(w.ui->pB_Mute9->isChecked());

        w.ui->pB_Solo3->click();
        QTRY_COMPARE(input(3).solo, 0);
        for (int n = 1; n <= 16; ++n)
            QTRY_COMPARE(input(n).mute, (n == 5 || n == 9) ? 1 : 0);
        QVERIFY(w.ui->pB_Mute5->isChecked());
        QVERIFY(!w.ui->pB_Mute4->isChecked());
        QCOMPARE(storedValue("Track4/Mute").toBool(), false);
        QCOMPARE(unit().mixer().bus[0].mute, 0);
        QCOMPARE(unit().mixer().bus[1].mute, 0);
    }

    // Linking hands the pair the odd channel's settings on screen, in the
    // file and on the unit; unlinking hands both channels the pair's.
    void linkAndUnlink()
    {
        storeValue("Track3/Fader_pos", 190);
        storeValue("Track3/Fader_value", "-10");
        storeValue("Track3/Mute", true);
        storeValue("Track3/Eq", true);
        storeValue("Track3/EqHighGainPos", 101);  // gain step 20
        storeValue("Track3/EqLowCutFilter", true);
        storeValue("Track4/EqHighGainPos", 11);
        storeValue("Track4/Pan_pos", 84);
        storeValue("Track4/Pan_value", "R5");
        START_WINDOW(w);
        QTRY_COMPARE(input(3).eq[0].gain, 255); // the low cut is on
        w.ui->pB_Analog4->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track4"));

        w.ui->pB_LinkOn3_4->click();
        QCOMPARE(w.ui->sW_channel3_4->currentIndex(), 1);
        QCOMPARE(storedValue("Track3_4/Link").toBool(), true);
        QCOMPARE(w.ui->label_faderKnob3_4->geometry(), QRect(35, 190, 20, 30));
        QCOMPARE(w.ui->label_faderDisplay3_4->text(), QString("-10 dB"));
        QCOMPARE(storedValue("Track3_4/Fader_value").toString(), QString("-10"));
        QCOMPARE(storedValue("Track4/Fader_value").toString(), QString("0"));
        QCOMPARE(storedValue("Track4/Fader_pos").toInt(), 157);
        QVERIFY(w.ui->pB_Mute3_4->isChecked());
        QVERIFY(!w.ui->pB_Mute3->isChecked());
        QCOMPARE(storedValue("Track3/Mute").toBool(), false);
        QVERIFY(w.ui->pB_EQ3_4->isChecked());
        QCOMPARE(storedValue("Track3_4/EqHighGainPos").toInt(), 101);
        QCOMPARE(storedValue("Track3_4/EqLowCutFilter").toBool(), true);
        QCOMPARE(ChannelControl::selectedCh, QString("Track3_4"));
        QVERIFY(w.ui->pB_Analog3_4->isChecked());
        QVERIFY(!w.ui->pB_Analog4->isChecked());
        for (int n : {3, 4}) {
            QTRY_COMPARE(input(n).fader, -10);
            QTRY_COMPARE(input(n).mute, 1);
            QTRY_COMPARE(input(n).eq[3].on, 1);
            QTRY_COMPARE(input(n).eq[3].gain, 20);
        }
        QTRY_COMPARE(input(3).comp.link, 2);
        QTRY_COMPARE(input(4).comp.link, 3);
        QCOMPARE(input(4).pan, 32);

        // The linked strip's fader and mute reach both inputs.
        drag(w.ui->label_faderKnob3_4, 0, -33);
        QCOMPARE(w.ui->label_faderKnob3_4->y(), 157);
        QTRY_COMPARE(input(3).fader, 0);
        QTRY_COMPARE(input(4).fader, 0);
        drag(w.ui->label_faderKnob3_4, 0, 10);
        const int level = shownLevel(w.ui->label_faderDisplay3_4);
        QTRY_COMPARE(input(3).fader, level);
        QTRY_COMPARE(input(4).fader, level);

        w.ui->pB_LinkOff3_4->click();
        QCOMPARE(w.ui->sW_channel3_4->currentIndex(), 0);
        QCOMPARE(storedValue("Track3_4/Link").toBool(), false);
        QCOMPARE(w.ui->label_faderKnob3->geometry(), QRect(12, 167, 20, 30));
        QCOMPARE(w.ui->label_faderKnob4->geometry(), QRect(71, 167, 20, 30));
        QCOMPARE(w.ui->label_faderDisplay4->text(), w.ui->label_faderDisplay3_4->text());
        QCOMPARE(storedValue("Track4/Fader_pos").toInt(), 167);
        QVERIFY(w.ui->pB_Mute3->isChecked());
        QVERIFY(w.ui->pB_Mute4->isChecked());
        QCOMPARE(storedValue("Track3_4/Mute").toBool(), false);
        QCOMPARE(storedValue("Track4/EqHighGainPos").toInt(), 101);
        QVERIFY(w.ui->pB_EQ4->isChecked());
        QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
        for (int n : {3, 4}) {
            QTRY_COMPARE(input(n).comp.link, 1);
            QTRY_COMPARE(input(n).mute, 1);
            QCOMPARE(input(n).fader, level);
        }
        QCOMPARE(input(4).pan, 32);
    }

    // Each channel's EQ is on and its low cut as the row says. The linked
    // strip takes the odd channel's low cut for both inputs; unlinking hands
    // the pair's low cut to both channels: the unit, the file and the
    // low-cut button then agree, so a reload would change nothing.
    void unlinkHandsOverLowCut_data()
    {
        QTest::addColumn<bool>("oddLowCut");
        QTest::addColumn<bool>("evenLowCut");
        // The low band's gain step is 255 with the low cut, else that of
        // the stored default position 61: (61 - 1) / 5 = 12.
        QTest::newRow("evenOnly") << false << true;
        QTest::newRow("oddOnly") << true << false;
        QTest::newRow("both") << true << true;
    }

    void unlinkHandsOverLowCut()
    {
        QFETCH(bool, oddLowCut);
        QFETCH(bool, evenLowCut);
        auto lowBand = [](bool lowCut) { return lowCut ? 255 : 12; };
        START_WINDOW(w);
        w.ui->pB_EQ3->click();
        w.ui->pB_EQ4->click();
        for (int ch : {3, 4}) {
            if (ch == 3 ? !oddLowCut : !evenLowCut)
                continue;
            button(w, "pB_Analog" + QString::number(ch))->click();
            w.ui->pB_LowCutFilter->click();
            QVERIFY(w.ui->pB_LowCutFilter->isChecked());
        }
        if (!w.ui->pB_Analog4->isChecked())
            w.ui->pB_Analog4->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track4"));
        QVERIFY(settleUnit());
        QCOMPARE(input(3).eq[0].gain, lowBand(oddLowCut));
        QCOMPARE(input(4).eq[0].gain, lowBand(evenLowCut));

        w.ui->pB_LinkOn3_4->click();
        QVERIFY(settleUnit());
        QCOMPARE(ChannelControl::selectedCh, QString("Track3_4"));
        QCOMPARE(storedValue("Track3_4/EqLowCutFilter").toBool(), oddLowCut);
        QCOMPARE(w.ui->pB_LowCutFilter->isChecked(), oddLowCut);
        for (int n : {3, 4}) {
            QCOMPARE(input(n).eq[0].on, 1);
            QCOMPARE(input(n).eq[0].gain, lowBand(oddLowCut));
        }

        w.ui->pB_LinkOff3_4->click();
        QVERIFY(settleUnit());
        QCOMPARE(ChannelControl::selectedCh, QString("Track3"));
        QCOMPARE(w.ui->pB_LowCutFilter->isChecked(), oddLowCut);
        for (int n : {3, 4}) {
            const QString key = "Track" + QString::number(n);
            QCOMPARE(storedValue(key + "/EqLowCutFilter").toBool(), oddLowCut);
            QCOMPARE(storedValue(key + "/Eq").toBool(), true);
            QCOMPARE(input(n).eq[0].on, 1);
            QCOMPARE(input(n).eq[0].gain, lowBand(oddLowCut));
        }
        // Without the low cut the file holds the pair's low gain, the
        // default, for both channels.
        if (!oddLowCut)
            QCOMPARE(storedValue("Track4/EqLowGainPos").toInt(), 61);
        w.ui->pB_Analog4->click();
        QCOMPARE(w.ui->pB_LowCutFilter->isChecked(), oddLowCut);
        QVERIFY(settleUnit());
        QCOMPARE(input(4).eq[0].gain, lowBand(oddLowCut));
        QVERIFY2(unit().mixer().rejected.empty(), qPrintable(rejectedCommands()));
    }

    // Linking with both channels soloed leaves the linked strip soloed on
    // both inputs, the unit's flags included.
    void linkWithBothChannelsSoloed()
    {
        START_WINDOW(w);
        w.ui->pB_Solo3->click();
        w.ui->pB_Solo4->click();
        QTRY_COMPARE(input(4).solo, 1);
        w.ui->pB_LinkOn3_4->click();
        QVERIFY(w.ui->pB_Solo3_4->isChecked());
        QVERIFY(!w.ui->pB_Solo3->isChecked() && !w.ui->pB_Solo4->isChecked());
        QVERIFY(!w.ui->pB_Mute3_4->isChecked());
        // Solo requests go out in channel order, so channel 16's arriving
        // means those of inputs 3 and 4 have arrived.
        w.ui->pB_Solo16->click();
        QTRY_COMPARE(input(16).solo, 1);
        QCOMPARE(input(3).solo, 1);
        QCOMPARE(input(4).solo, 1);
        QTRY_COMPARE(input(3).mute, 0);
        QTRY_COMPARE(input(4).mute, 0);
        QTRY_COMPARE(input(1).mute, 1);

        w.ui->pB_Solo16->click();
        w.ui->pB_Solo3_4->click();
        for (int n = 1; n <= 16; ++n)
            QTRY_COMPARE(input(n).mute, 0);
        QTRY_COMPARE(input(4).solo, 0);
    }

    // With the even channel holding the only solo, linking releases it and
    // the linked strip takes the odd channel's own mute (none), not the one
    // the solo had imposed.
    void linkWhileEvenChannelHoldsOnlySolo()
    {
        START_WINDOW(w);
        w.ui->pB_Mute7->click();
        w.ui->pB_Solo4->click();
        QTRY_COMPARE(input(3).mute, 1);
        w.ui->pB_LinkOn3_4->click();
        QVERIFY(!w.ui->pB_Solo3_4->isChecked());
        QVERIFY(!w.ui->pB_Mute3_4->isChecked());
        QCOMPARE(storedValue("Track3_4/Mute").toBool(), false);
        for (int n = 1; n <= 16; ++n)
            QTRY_COMPARE(input(n).mute, n == 7 ? 1 : 0);
        QTRY_COMPARE(input(4).solo, 0);
    }

    // A pair linked during a solo period, after an earlier period left its
    // snapshot entry set: the last release unmutes it on screen and on the
    // unit alike.
    void linkDuringSoloWithOldSnapshot()
    {
        START_WINDOW(w);
        w.ui->pB_LinkOn3_4->click();
        w.ui->pB_Mute3_4->click();
        w.ui->pB_Solo1->click();        // snapshot: the linked strip muted
        w.ui->pB_Solo1->click();
        w.ui->pB_LinkOff3_4->click();   // both channels muted
        w.ui->pB_Mute3->click();
        w.ui->pB_Mute4->click();
        QTRY_COMPARE(input(3).mute, 0);
        QTRY_COMPARE(input(4).mute, 0);

        w.ui->pB_Solo1->click();        // new snapshot, pair unlinked
        QTRY_COMPARE(input(3).mute, 1);
        w.ui->pB_LinkOn3_4->click();
        w.ui->pB_Solo1->click();        // last release
        QTRY_COMPARE(input(3).mute, 0);
        QTRY_COMPARE(input(4).mute, 0);
        QVERIFY(!w.ui->pB_Mute3_4->isChecked());
        QCOMPARE(storedValue("Track3_4/Mute").toBool(), false);
        for (int n = 1; n <= 16; ++n)
            QTRY_COMPARE(input(n).mute, 0);
    }

    // Linking a pair whose odd fader is at minus infinity keeps it there.
    void linkAtMinusInfinity()
    {
        storeValue("Track5/Fader_pos", 245);
        storeValue("Track5/Fader_value", "infinity ");
        START_WINDOW(w);
        w.ui->pB_LinkOn5_6->click();
        QCOMPARE(w.ui->label_faderDisplay5_6->text(), QString("infinity "));
        QCOMPARE(storedValue("Track5_6/Fader_value").toString(), QString("infinity "));
        QTRY_COMPARE(input(6).fader, kMinusInfinity);
        QCOMPARE(input(5).fader, kMinusInfinity);
        w.ui->pB_LinkOff5_6->click();
        QCOMPARE(storedValue("Track6/Fader_value").toString(), QString("infinity "));
        QCOMPARE(input(6).fader, kMinusInfinity);
        QCOMPARE(input(5).fader, kMinusInfinity);
    }
};

QTEST_MAIN(TestWindowStrips)
#include "test_window_strips.moc"
