// The EQ and compressor editor through the window against the simulated
// unit: knob drags on the selected strip, the on buttons, the low cut and
// the knobs' indifference while nothing is selected.

#include <QPushButton>

#include "dialcontrol.h"
#include "draweq.h"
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

QString gainText(int position)
{
    QLabel l;
    DialControl::setGainEncValue(&l, short(position));
    return l.text();
}

} // namespace

class TestWindowEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
    }

    // A drag is stored at once and reaches the unit while the EQ is on;
    // switching the EQ on sends the positions it holds.
    void eqKnobAndOnButton()
    {
        START_WINDOW(w);
        w.ui->pB_Analog5->click();
        QTRY_COMPARE(input(5).eq[3].gain, 12);

        drag(w.ui->label_HighGainKnob, 0, -20);  // 61 -> 81
        QCOMPARE(storedValue("Track5/EqHighGainPos").toInt(), 81);
        QCOMPARE(w.ui->label_HighGainDisp->text(), gainText(81));
        w.ui->pB_EQ5->click();
        QCOMPARE(storedValue("Track5/Eq").toBool(), true);
        QTRY_COMPARE(input(5).eq[3].on, 1);
        QTRY_COMPARE(input(5).eq[3].gain, 16);
        QCOMPARE(input(5).eq[0].on, 1);

        drag(w.ui->label_HighGainKnob, 0, 30);   // 81 -> 51
        QTRY_COMPARE(input(5).eq[3].gain, 10);
        doubleClick(w.ui->label_HighGainKnob);   // 0 dB
        QCOMPARE(storedValue("Track5/EqHighGainPos").toInt(), 63);
        QTRY_COMPARE(input(5).eq[3].gain, 12);
        QCOMPARE(input(6).eq[3].on, 0);

        w.ui->pB_EQ5->click();
        QTRY_COMPARE(input(5).eq[3].on, 0);
    }

    void compressorKnobAndOnButton()
    {
        START_WINDOW(w);
        w.ui->pB_Analog5->click();
        QVERIFY(shows(w.ui->label_GRMeter, ":/Resource/track/GR_active.png"));
        w.ui->pB_Comp5->click();
        QTRY_COMPARE(input(5).comp.on, 1);
        QVERIFY(shows(w.ui->label_GRMeter, ":/Resource/track/GR_available.png"));
        const int before = input(5).comp.threshold;
        drag(w.ui->label_ThresholdKnob, 0, 60);  // 127 -> 67
        QCOMPARE(storedValue("Track5/CompThresholdPos").toInt(), 67);
        QTRY_VERIFY(input(5).comp.threshold != before);
        QCOMPARE(input(5).comp.link, 1);
        w.ui->pB_Comp5->click();
        QTRY_COMPARE(input(5).comp.on, 0);
        QVERIFY(shows(w.ui->label_GRMeter, ":/Resource/track/GR_active.png"));
    }

    // With nothing selected no knob stores, shows or sends anything and the
    // low-cut button stays out.
    void knobsInertWithoutSelection()
    {
        START_WINDOW(w);
        const QString shown = w.ui->label_HighGainDisp->text();
        drag(w.ui->label_HighGainKnob, 0, -20);
        doubleClick(w.ui->label_LowGainKnob);
        drag(w.ui->label_LowGainKnob, 0, -20);
        drag(w.ui->label_ThresholdKnob, 0, 20);
        w.ui->pB_LowCutFilter->click();
        QVERIFY(!w.ui->pB_LowCutFilter->isChecked());
        QCOMPARE(w.ui->label_HighGainDisp->text(), shown);
        QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
        QVERIFY(!s.childGroups().contains("none"));
        QVERIFY(!s.contains("Track1/EqHighGainPos"));

        // Band and compressor requests go out in channel order, so channel
        // 16's arriving means nothing else is still on its way.
        w.ui->pB_EQ16->click();
        w.ui->pB_Comp16->click();
        QTRY_COMPARE(input(16).eq[3].on, 1);
        QTRY_COMPARE(input(16).comp.on, 1);
        for (int n = 1; n <= 15; ++n) {
            QCOMPARE(input(n).eq[3].gain, 12);
            QCOMPARE(input(n).eq[0].gain, 12);
            QCOMPARE(input(n).comp.threshold, input(16).comp.threshold);
        }
    }

    // The low cut sends the marker while the EQ is on, holds the low gain at
    // "---" and leaves it at -12 dB when switched off.
    void lowCutOnMono()
    {
        START_WINDOW(w);
        w.ui->pB_Analog5->click();
        w.ui->pB_EQ5->click();
        QTRY_COMPARE(input(5).eq[0].on, 1);

        w.ui->pB_LowCutFilter->click();
        QVERIFY(w.ui->pB_LowCutFilter->isChecked());
        QCOMPARE(storedValue("Track5/EqLowCutFilter").toBool(), true);
        QTRY_COMPARE(input(5).eq[0].gain, 255);
        QTRY_COMPARE(w.ui->label_LowGainDisp->text(), QString("---"));
        drag(w.ui->label_LowGainKnob, 0, -30);
        doubleClick(w.ui->label_LowGainKnob);
        QCOMPARE(storedValue("Track5/EqLowGainPos").toInt(), 0);
        QTRY_COMPARE(w.ui->label_LowGainDisp->text(), QString("---"));
        // The low frequency still works.
        drag(w.ui->label_LowFreqKnob, 0, -8);
        QCOMPARE(storedValue("Track5/EqLowFreqPos").toInt(), 28);

        w.ui->pB_LowCutFilter->click();
        QVERIFY(!w.ui->pB_LowCutFilter->isChecked());
        QTRY_COMPARE(input(5).eq[0].gain, 0);
        QCOMPARE(storedValue("Track5/EqLowCutFilter").toBool(), false);
        QCOMPARE(storedValue("Track5/EqLowGainPos").toInt(), 0);
        QCOMPARE(w.ui->label_LowGainDisp->text(), gainText(0));
    }

    // On a linked strip the low cut reaches both inputs; a strip stored with
    // the low cut on comes up with the button checked when selected.
    void lowCutOnPairAndOnSelect()
    {
        storeValue("Track9/Eq", true);
        storeValue("Track9/EqLowCutFilter", true);
        START_WINDOW(w);
        QTRY_COMPARE(input(9).eq[0].gain, 255);
        w.ui->pB_Analog9->click();
        QVERIFY(w.ui->pB_LowCutFilter->isChecked());
        QTRY_COMPARE(w.ui->label_LowGainDisp->text(), QString("---"));

        QVERIFY(DrawEq::bLowCutFilter);

        w.ui->pB_LinkOn1_2->click();
        w.ui->pB_Analog1_2->click();
        QVERIFY(!w.ui->pB_LowCutFilter->isChecked());
        // The graph no longer draws the low cut of the strip shown before.
        QVERIFY(!DrawEq::bLowCutFilter);
        w.ui->pB_EQ1_2->click();
        QTRY_COMPARE(input(2).eq[0].on, 1);
        w.ui->pB_LowCutFilter->click();
        QCOMPARE(storedValue("Track1_2/EqLowCutFilter").toBool(), true);
        QTRY_COMPARE(input(1).eq[0].gain, 255);
        QTRY_COMPARE(input(2).eq[0].gain, 255);

        // A knob of the linked strip reaches both inputs.
        drag(w.ui->label_HighGainKnob, 0, -20);
        QCOMPARE(storedValue("Track1_2/EqHighGainPos").toInt(), 81);
        QTRY_COMPARE(input(1).eq[3].gain, 16);
        QTRY_COMPARE(input(2).eq[3].gain, 16);
    }

    // Selecting a strip loads the editor from the file and, with the strip's
    // low cut off, stores and sends nothing. Here a linked pair whose own
    // low cut is off while its odd channel's is on, as a file written
    // before the pair's flag was kept may hold: the reload gave both inputs
    // the odd channel's low cut, and selecting the pair must leave the
    // channel keys, and so the next reload, alone.
    void loadingEditorStoresNothing()
    {
        storeValue("Track3_4/Link", true);
        storeValue("Track3_4/Eq", true);
        storeValue("Track3_4/EqLowCutFilter", false);
        storeValue("Track3/Eq", true);
        storeValue("Track3/EqLowCutFilter", true);
        storeValue("Track4/EqLowCutFilter", true);
        START_WINDOW(w);
        QVERIFY(settleUnit());
        QCOMPARE(input(3).eq[0].gain, 255);
        QCOMPARE(input(4).eq[0].gain, 255);

        auto storedWithoutSelect = [] {
            QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
            s.setIniCodec("UTF-8");
            QVariantMap all;
            for (const QString &key : s.allKeys()) {
                if (!key.endsWith("/Select"))
                    all.insert(key, s.value(key));
            }
            return all;
        };
        const QVariantMap before = storedWithoutSelect();
        const int commands = parameterCommands();
        w.ui->pB_Analog3_4->click();
        QCOMPARE(ChannelControl::selectedCh, QString("Track3_4"));
        QVERIFY(!w.ui->pB_LowCutFilter->isChecked());
        QVERIFY(!DrawEq::bLowCutFilter);
        QVERIFY(settleUnit());
        QCOMPARE(storedWithoutSelect(), before);
        QCOMPARE(parameterCommands(), commands);
    }
};

QTEST_MAIN(TestWindowEditor)
#include "test_window_editor.moc"
