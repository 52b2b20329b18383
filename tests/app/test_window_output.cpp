// The window's pages, line-out routing, the stereo-bus switch, true bypass
// and the channel names, against the simulated unit.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "test_window_fixture.h"
#include "testtiming.h"

using namespace wintest;

// The unit must exist before the store in the app library starts looking
// for it; this object is initialised before the library's.
static unitsim::Testbed testbed(1);

namespace {

bool shows(const QLabel *label, const QString &path)
{
    const QImage expected = QPixmap(path).toImage();
    return !expected.isNull() && label->pixmap(Qt::ReturnByValue).toImage() == expected;
}

// The buttons true bypass locks: phase (both pages), EQ and compressor on
// buttons of every strip, and the select buttons.
QList<QPushButton *> lockedButtons(MainWindow &w)
{
    QList<QPushButton *> out;
    for (int n = 1; n <= 16; ++n) {
        for (const char *b : {"pB_Phase", "pB_EQ", "pB_Comp", "pB_Analog"})
            out << w.findChild<QPushButton *>(b + QString::number(n));
    }
    for (int k = 0; k < 8; ++k) {
        const QString pair = QString::number(2 * k + 1) + "_" + QString::number(2 * k + 2);
        for (const char *b : {"pB_Phase", "pB_EQ", "pB_Comp", "pB_Analog"}) {
            if (QString(b) == "pB_Phase") {
                out << w.findChild<QPushButton *>(b + pair + "_L");
                out << w.findChild<QPushButton *>(b + pair + "_R");
            } else {
                out << w.findChild<QPushButton *>(b + pair);
            }
        }
    }
    return out;
}

QList<QLabel *> valueLabels(MainWindow &w)
{
    return {w.ui->label_HighGainDisp, w.ui->label_HighFreqDisp, w.ui->label_LowGainDisp,
            w.ui->label_LowFreqDisp, w.ui->label_HighMidGainDisp, w.ui->label_HighMidFreqDisp,
            w.ui->label_LowMidGainDisp, w.ui->label_LowMidFreqDisp, w.ui->label_HighMidQDisp,
            w.ui->label_LowMidQDisp, w.ui->label_ReleaseDisp, w.ui->label_RatioDisp,
            w.ui->label_ThresholdDisp, w.ui->label_GainDisp, w.ui->label_AttackDisp};
}

} // namespace

class TestWindowOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
    }

    void lineOutRouting_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("computer3") << 5 << 4 << 3 << 3 << "arrow_Tessor_cp-3.png";
        QTest::newRow("masterL") << 1 << 0 << 2 << 1 << "arrow_Tessor_master-L.png";
        QTest::newRow("masterR") << 8 << 1 << 2 << 2 << "arrow_Tessor_master-R.png";
    }

    void lineOutRouting()
    {
        QFETCH(int, output);
        QFETCH(int, index);
        QFETCH(int, group);
        QFETCH(int, number);
        QFETCH(QString, arrow);
        START_WINDOW(w);
        const QString n = QString::number(output);
        auto *combo = w.findChild<QComboBox *>("cB_LineOut" + n);
        combo->setCurrentIndex(index);
        QVERIFY(shows(w.findChild<QLabel *>("label_LineOut" + n + "Arrow"),
                      ":/Resource/arow_Tessor/" + arrow));
        QCOMPARE(storedValue("LineOut" + n + "/LineOutSettings").toInt(), index);
        QTRY_COMPARE(unit().mixer().lineOut[output - 1].group, group);
        QTRY_COMPARE(unit().mixer().lineOut[output - 1].number, number);
        // The other outputs keep their computer channels.
        const int other = output == 1 ? 2 : 1;
        QTRY_COMPARE(unit().mixer().lineOut[other - 1].number, other);
    }

    void stereoBusSwitch()
    {
        START_WINDOW(w);
        QTRY_COMPARE(unit().mixer().sendStereoBus, 1);
        w.ui->cB_ToStereoBus->click();
        QVERIFY(!w.ui->cB_ToStereoBus->isChecked());
        QVERIFY(!w.ui->pB_ToStereoBus->isChecked());
        QVERIFY(!w.ui->pB_ToStereoBus->isEnabled());
        QCOMPARE(storedValue("Misc/ComputerOutToStereoBus").toBool(), false);
        QTRY_COMPARE(unit().mixer().sendStereoBus, 0);
        w.ui->cB_ToStereoBus->click();
        QVERIFY(w.ui->pB_ToStereoBus->isChecked());
        QTRY_COMPARE(unit().mixer().sendStereoBus, 1);
    }

    // Bypass deselects the strip and locks the buttons that change what
    // the bypassed mixer does; switching it off unlocks them, selecting
    // nothing.
    void trueBypassLocks()
    {
        START_WINDOW(w);
        w.ui->pB_Analog3->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track3"));

        w.ui->rB_MixerTrueBypass_on->click();
        QCOMPARE(ChannelControl::selectedCh, QString("none"));
        QVERIFY(!w.ui->pB_Analog3->isChecked());
        QVERIFY(shows(w.ui->mono3, ":/Resource/track/Tessor_track.png"));
        QCOMPARE(storedValue("Track3/Select").toBool(), false);
        const QList<QPushButton *> locked = lockedButtons(w);
        QCOMPARE(locked.size(), 104);
        for (QPushButton *b : locked)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QLabel *l : valueLabels(w))
            QVERIFY2(l->isHidden(), qPrintable(l->objectName()));
        QCOMPARE(w.ui->label_Equalizer->text(), QString("Bypass"));
        QCOMPARE(w.ui->label_Compressor->text(), QString("Bypass"));
        QVERIFY(w.ui->pB_Mute3->isEnabled());
        QVERIFY(w.ui->pB_Solo3->isEnabled());
        QVERIFY(w.ui->pB_LinkOn3_4->isEnabled());
        QCOMPARE(storedValue("Misc/MixerTrueBypass").toBool(), true);
        QTRY_COMPARE(unit().mixer().trueBypass, 1);
        // A locked button takes no click.
        QTest::mouseClick(w.ui->pB_EQ3, Qt::LeftButton);
        QVERIFY(!w.ui->pB_EQ3->isChecked());

        // Clicking ON again sends the switch again.
        const int sent = messagesWith(kTagTrueBypass);
        w.ui->rB_MixerTrueBypass_on->click();
        QTRY_COMPARE(messagesWith(kTagTrueBypass), sent + 1);

        w.ui->rB_MixerTrueBypass_off->click();
        for (QPushButton *b : locked)
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        for (QLabel *l : valueLabels(w))
            QVERIFY2(!l->isHidden(), qPrintable(l->objectName()));
        QCOMPARE(w.ui->label_Equalizer->text(), QString());
        QCOMPARE(ChannelControl::selectedCh, QString("none"));
        QTRY_COMPARE(unit().mixer().trueBypass, 0);
        QCOMPARE(storedValue("Misc/MixerTrueBypass").toBool(), false);
    }

    void pageButtons()
    {
        START_WINDOW(w);
        // Each read of the device name hands out the one held and asks for
        // a fresh one, so two reads in a row give "No Device" until the
        // answer is in: keep the once-a-second refresh out of the way.
        w.timer1000ms.stop();
        w.ui->label_IntDevice->setText(QString());
        emit w.ui->pB_ToInterfaceFromMixer->released();
        QCOMPARE(w.ui->stackedWidget->currentIndex(), 1);
        QCOMPARE(storedValue("Panel/MainWindowPanel").toInt(), 1);
        QVERIFY(!w.ui->label_IntDevice->text().isEmpty());
        QVERIFY(testtime::waitFor([&] {
            emit w.ui->pB_ToInterfaceFromOutput->released();
            return w.ui->label_IntDevice->text() == "Mox-Tessor";
        }));
        QCOMPARE(w.ui->label_IntFirmVersion->text(), QString("1.02 0007"));
        emit w.ui->pB_ToOutputFromInterface->released();
        QCOMPARE(w.ui->stackedWidget->currentIndex(), 2);
        QCOMPARE(storedValue("Panel/MainWindowPanel").toInt(), 2);
        emit w.ui->pB_ToMixerFromOutput->released();
        QCOMPARE(w.ui->stackedWidget->currentIndex(), 0);
        QCOMPARE(storedValue("Panel/MainWindowPanel").toInt(), 0);
    }

    // Return stores the name (at most six characters); typing alone stores
    // nothing; nothing goes to the unit.
    void channelNamesOnReturn()
    {
        START_WINDOW(w);
        QLineEdit *field = w.ui->lineEdit_ch4;
        field->setFocus();
        QTest::keyClicks(field, "Vocals2");
        QCOMPARE(field->text(), QString("Vocals"));
        QVERIFY(!storedValue("Track4/Name").isValid());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(storedValue("Track4/Name").toString(), QString("Vocals"));
        QVERIFY(!field->hasFocus());

        // Linking keeps both names.
        w.ui->lineEdit_ch3->setText("Gtr");
        QTest::keyClick(w.ui->lineEdit_ch3, Qt::Key_Return);
        w.ui->pB_LinkOn3_4->click();
        QCOMPARE(w.ui->lineEdit_ch3->text(), QString("Gtr"));
        QCOMPARE(storedValue("Track4/Name").toString(), QString("Vocals"));

        field->clear();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(storedValue("Track4/Name").toString(), QString());
        for (const QByteArray &m : unit().outMessages())
            QVERIFY(!m.contains("Vocals") && !m.contains("Gtr"));
    }
};

QTEST_MAIN(TestWindowOutput)
#include "test_window_output.moc"
