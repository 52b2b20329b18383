// The form's closing step binds the window's on_<object>_<signal> slots by
// name: every object the main window binds to exists with that signal, no
// slot runs while the form is built, and the bound slots run afterwards.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

#include "datamanager.h"
#include "formfixture.h"
#include "testtiming.h"

// File-scope object, so it outlives every test function and both windows built below.
DataManager dm;

using namespace formtest;

// A window with slots for the objects whose state the form changes while
// it is built, and a few of the main window's own handlers.
class ProbeWindow : public QMainWindow {
    Q_OBJECT

public:
    // One entry per slot run, in the order the slots ran. Tests compare the whole list, so both a
    // missing call and an extra one show up. A bool passed to arg() is formatted as a number,
    // hence "toggled 0" rather than "toggled false".
    QStringList calls;

private slots:
    // State the build itself changes.
    void on_stackedWidget_currentChanged(int i) { calls << QStringLiteral("stackedWidget %1").arg(i); }
    void on_sW_channel1_2_currentChanged(int i) { calls << QStringLiteral("sW_channel1_2 %1").arg(i); }
    void on_sW_channel15_16_currentChanged(int i) { calls << QStringLiteral("sW_channel15_16 %1").arg(i); }
    void on_sW_master_currentChanged(int i) { calls << QStringLiteral("sW_master %1").arg(i); }
    void on_pB_LinkOn1_2_toggled(bool on) { calls << QStringLiteral("pB_LinkOn1_2 toggled %1").arg(on); }
    void on_pB_LinkOff15_16_toggled(bool on) { calls << QStringLiteral("pB_LinkOff15_16 toggled %1").arg(on); }
    void on_rB_MixerTrueBypass_off_toggled(bool on) { calls << QStringLiteral("off toggled %1").arg(on); }
    void on_cB_ToStereoBus_toggled(bool on) { calls << QStringLiteral("cB_ToStereoBus toggled %1").arg(on); }
    void on_pB_ToStereoBus_toggled(bool on) { calls << QStringLiteral("pB_ToStereoBus toggled %1").arg(on); }
    void on_hS_BufferSize_valueChanged(int v) { calls << QStringLiteral("hS_BufferSize %1").arg(v); }
    void on_label_faderDisplay1_linkActivated(const QString &) { calls << QStringLiteral("link"); }
    void on_cB_LineOut1_currentIndexChanged(int i) { lineOut(1, i); }
    void on_cB_LineOut2_currentIndexChanged(int i) { lineOut(2, i); }
    void on_cB_LineOut3_currentIndexChanged(int i) { lineOut(3, i); }
    void on_cB_LineOut4_currentIndexChanged(int i) { lineOut(4, i); }
    void on_cB_LineOut5_currentIndexChanged(int i) { lineOut(5, i); }
    void on_cB_LineOut6_currentIndexChanged(int i) { lineOut(6, i); }
    void on_cB_LineOut7_currentIndexChanged(int i) { lineOut(7, i); }
    void on_cB_LineOut8_currentIndexChanged(int i) { lineOut(8, i); }

    // Handlers of the main window, driven after the build.
    void on_pB_Mute1_clicked() { calls << QStringLiteral("pB_Mute1"); }
    void on_pB_Phase9_10_R_clicked() { calls << QStringLiteral("pB_Phase9_10_R"); }
    void on_pB_masterMute_clicked() { calls << QStringLiteral("pB_masterMute"); }
    void on_pB_LowCutFilter_clicked() { calls << QStringLiteral("pB_LowCutFilter"); }
    void on_lineEdit_ch5_returnPressed() { calls << QStringLiteral("lineEdit_ch5"); }
    void on_pB_ToOutputFromMixer_released() { calls << QStringLiteral("pB_ToOutputFromMixer"); }
    void on_actionFAQs_triggered() { calls << QStringLiteral("actionFAQs"); }
    void on_rB_MixerTrueBypass_on_clicked() { calls << QStringLiteral("rB_MixerTrueBypass_on"); }
    void on_cB_ToStereoBus_clicked(bool on) { calls << QStringLiteral("cB_ToStereoBus %1").arg(on); }

private:
    // Shared by the eight selector slots: n is the selector and i its new index, so choosing index
    // 2 on the third one records "cB_LineOut3 2".
    void lineOut(int n, int i) { calls << QStringLiteral("cB_LineOut%1 %2").arg(n).arg(i); }
};

// Builds one window in initTestCase and shares it between the tests. Qt Test runs the private
// slots in declaration order, and noSlotRunsDuringSetup depends on that: it needs the call list as
// the build left it, before boundSlotsRun clears and refills it.
class TestFormBinding : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void noSlotRunsDuringSetup();
    void boundSlotsRun();
    void bindingTargets_data();
    void bindingTargets();
    void keepsAGivenObjectName();

private:
    // Null until initTestCase, then shared by the tests up to cleanupTestCase.
    ProbeWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
    // Messages logged while setupUi ran, kept here because the log itself is local to
    // initTestCase.
    QStringList setupMessages;
};

void TestFormBinding::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    // Registers the compiled-in resources by hand, ahead of setupUi, so that paths into them can
    // resolve while the form is built.
    Q_INIT_RESOURCE(resources);
#endif
    window = new ProbeWindow;
    ui = new Ui_MainWindow;
    // Has to exist before setupUi is called, since binding complaints are printed during that
    // call.
    MessageLog log;
    ui->setupUi(window);
    setupMessages = log.messages();
}

void TestFormBinding::cleanupTestCase()
{
    delete ui;
    delete window;
}

// The build switches stacks, checks buttons and fills the selectors, all
// before the binding; none of it reaches a slot, and every probe slot found
// its object and signal (a mismatch prints "No matching signal").
void TestFormBinding::noSlotRunsDuringSetup()
{
    QVERIFY2(setupMessages.isEmpty(), qPrintable(setupMessages.join(QLatin1Char('\n'))));
    QVERIFY2(window->calls.isEmpty(), qPrintable(window->calls.join(QLatin1Char('\n'))));
    // These two values show that the build really did change state: a selector sits at index 9 and
    // a stack at page 1. Without them, an empty call list could just mean that nothing had
    // happened.
    QCOMPARE(ui->cB_LineOut8->currentIndex(), 9);
    QCOMPARE(ui->sW_master->currentIndex(), 1);
}

void TestFormBinding::boundSlotsRun()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, testtime::defaultWait()));
    // Drops whatever showing the window may have recorded, so the list below holds only the steps
    // that follow.
    window->calls.clear();

    // The signal fires only when the index changes, so this step also relies on the build leaving
    // the selector at something other than 2.
    ui->cB_LineOut3->setCurrentIndex(2);
    ui->pB_Mute1->click();
    ui->pB_LowCutFilter->click();
    // One click leaves the button unchecked, so the build must have left it checked.
    QVERIFY(!ui->pB_LowCutFilter->isChecked());
    // A simulated press and release, which emits released(), the signal this slot is bound to.
    QTest::mouseClick(ui->pB_ToOutputFromMixer, Qt::LeftButton);
    QCOMPARE(ui->stackedWidget->currentIndex(), 0); // switching pages is the window's job
    ui->actionFAQs->trigger();
    ui->lineEdit_ch5->setFocus();
    QTest::keyClick(ui->lineEdit_ch5, Qt::Key_Return);
    ui->stackedWidget->setCurrentIndex(2);
    // The box starts checked, so the click unchecks it. A button emits toggled before clicked,
    // which gives two entries, both with 0.
    ui->cB_ToStereoBus->click();
    ui->stackedWidget->setCurrentIndex(1);
    // Checking this radio button unchecks its "off" partner, so "off toggled 0" is recorded before
    // the clicked entry.
    ui->rB_MixerTrueBypass_on->click();
    // Adds no entry, because the probe window has no slot for this stack.
    ui->sW_channel9_10->setCurrentIndex(1);
    ui->pB_Phase9_10_R->click();
    ui->pB_masterMute->click();

    // Order as the signals fire.
    const QStringList expected{"cB_LineOut3 2",
                               "pB_Mute1",
                               "pB_LowCutFilter",
                               "pB_ToOutputFromMixer",
                               "actionFAQs",
                               "lineEdit_ch5",
                               "stackedWidget 2",
                               "cB_ToStereoBus toggled 0",
                               "cB_ToStereoBus 0",
                               "stackedWidget 1",
                               "off toggled 0",
                               "rB_MixerTrueBypass_on",
                               "pB_Phase9_10_R",
                               "pB_masterMute"};
    QCOMPARE(window->calls, expected);
    // Returns to the first page. The slot runs once more, but only after the comparison.
    ui->stackedWidget->setCurrentIndex(0);
}

// Every by-name binding the main window relies on names an object of the
// right kind that has the signal.
void TestFormBinding::bindingTargets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signal");
    // Adds one row, named from both parts, such as "pB_Mute1_clicked()", so a failure identifies
    // the binding.
    auto row = [](const QString &name, const char *signal) {
        QTest::newRow(qPrintable(name + QLatin1Char('_') + QLatin1String(signal)))
            << name << QByteArray(signal);
    };
    // Counts the channel button rows, so a slip in the nested loops cannot quietly drop some of
    // them.
    int buttons = 0;
    for (int odd = 1; odd < 16; odd += 2) {
        // Pair suffix: odd = 1 gives "1_2" and odd = 15 gives "15_16".
        const QString k = QStringLiteral("%1_%2").arg(odd).arg(odd + 1);
        for (int ch : {odd, odd + 1})
            for (const char *role : {"Phase", "EQ", "Comp", "Solo", "Mute", "Analog"}) {
                row(QStringLiteral("pB_%1%2").arg(role).arg(ch), "clicked()");
                ++buttons;
            }
        for (const char *role : {"LinkOn", "LinkOff", "EQ", "Comp", "Solo", "Mute", "Analog"}) {
            row(QStringLiteral("pB_%1%2").arg(role, k), "clicked()");
            ++buttons;
        }
        // A pair has separate left and right phase buttons, such as pB_Phase9_10_R, so "Phase" is
        // absent from the pair roles above.
        for (const char *side : {"_L", "_R"}) {
            row(QStringLiteral("pB_Phase%1%2").arg(k, side), "clicked()");
            ++buttons;
        }
    }
    // Eight pairs, each with 2 x 6 single, 7 pair and 2 phase buttons: 8 x 21 = 168.
    QCOMPARE(buttons, 168);
    row("pB_masterMute", "clicked()");
    row("pB_LowCutFilter", "clicked()");
    for (int ch = 1; ch <= 16; ++ch)
        row(QStringLiteral("lineEdit_ch%1").arg(ch), "returnPressed()");
    for (const char *page : {"pB_ToInterfaceFromMixer", "pB_ToOutputFromMixer", "pB_ToMixerFromInterface",
                             "pB_ToOutputFromInterface", "pB_ToMixerFromOutput", "pB_ToInterfaceFromOutput"})
        row(page, "released()");
    for (const char *action : {"actionInitialize_Memory", "actionProduct_Information", "actionFAQs"})
        row(action, "triggered()");
    row("rB_MixerTrueBypass_on", "clicked()");
    row("rB_MixerTrueBypass_off", "clicked()");
    for (int n = 1; n <= 8; ++n)
        row(QStringLiteral("cB_LineOut%1").arg(n), "currentIndexChanged(int)");
    // Listed with its argument because the slot takes the checked state. The clicked() rows match
    // too, since moc also registers a signal without its defaulted argument.
    row("cB_ToStereoBus", "clicked(bool)");
}

void TestFormBinding::bindingTargets()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, signal);
    // Searches the whole object tree and asks for QObject, since some targets are actions rather
    // than widgets.
    const QList<QObject *> found = window->findChildren<QObject *>(name);
    // Zero means the name is missing. Two or more would make a binding by name ambiguous.
    QCOMPARE(found.size(), 1);
    const QMetaObject *mo = found.first()->metaObject();
    // indexOfSignal expects a normalized signature and also searches base classes, so signals
    // inherited from QAbstractButton are found. On failure the message gives the object's actual
    // class.
    QVERIFY2(mo->indexOfSignal(QMetaObject::normalizedSignature(signal)) >= 0, mo->className());
}

void TestFormBinding::keepsAGivenObjectName()
{
    QMainWindow named;
    // Named before setupUi, which must leave an existing name alone while still setting the window
    // title.
    named.setObjectName(QStringLiteral("PanelWindow"));
    Ui_MainWindow form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("PanelWindow"));
    QCOMPARE(named.windowTitle(), QStringLiteral("ORVANE Mox-Tessor Settings Panel"));
}

QTEST_MAIN(TestFormBinding)
#include "tst_formbinding.moc"
