// Line-out arrows and the scene-name dialog.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QtTest>

#include "datamanager.h"
#include "lineout.h"
#include "modalwatcher.h"
#include "scenememorydialog.h"
#include "testtiming.h"

// The controls library brings the store along; this test needs no unit.
DataManager dm;

// Both controls are tested without a unit. The dialog tests run the real modal loop, and a
// ModalWatcher acts as the user while exec() blocks.
class TestLineOutScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lineOutArrow_data();
    void lineOutArrow();
    void lineOutOutOfRangeKeepsPicture_data();
    void lineOutOutOfRangeKeepsPicture();

    void dialogTexts();
    void typedNameIsAccepted_data();
    void typedNameIsAccepted();
    void emptyEntryWarnsThenAcceptsInitialName();
    void escapeRejects();
};

// Converts to QImage because images can be compared pixel by pixel with ==, which QPixmap does not
// offer.
static QImage imageOf(const QLabel &label)
{
    return label.pixmap(Qt::ReturnByValue).toImage();
}

void TestLineOutScene::initTestCase()
{
#ifdef MOX_HAVE_RESOURCES
    Q_INIT_RESOURCE(resources);
#endif
}

void TestLineOutScene::lineOutArrow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("picture");
    QTest::newRow("stereo bus left") << 0 << ":/Resource/arow_Tessor/arrow_Tessor_master-L.png";
    QTest::newRow("stereo bus right") << 1 << ":/Resource/arow_Tessor/arrow_Tessor_master-R.png";
    // Computer outputs follow the two bus sides, so output n has index n + 1 and index 9 is the
    // last valid one.
    QTest::newRow("computer 1") << 2 << ":/Resource/arow_Tessor/arrow_Tessor_cp-1.png";
    QTest::newRow("computer 8") << 9 << ":/Resource/arow_Tessor/arrow_Tessor_cp-8.png";
}

void TestLineOutScene::lineOutArrow()
{
    QFETCH(int, index);
    QFETCH(QString, picture);
    const QImage expected = QPixmap(picture).toImage();
    // A missing picture loads as null, and an arrow set from the same missing file would be null
    // as well. The comparison would then pass without testing anything, so the row is skipped
    // instead.
    if (expected.isNull())
        QSKIP("arrow pictures are not in the resource tree yet");

    QLabel label;
    LineOut arrow(nullptr);
    arrow.setLineOut(&label, index);
    QCOMPARE(imageOf(label), expected);
}

void TestLineOutScene::lineOutOutOfRangeKeepsPicture_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("one past the end") << 10;
    QTest::newRow("negative") << -1;
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as a plain negated literal.
    QTest::newRow("far negative") << -2147483647 - 1;
}

void TestLineOutScene::lineOutOutOfRangeKeepsPicture()
{
    QFETCH(int, index);
    // A small magenta block is easy to tell from an arrow, so a picture that was replaced or
    // cleared would not compare equal.
    QPixmap before(7, 5);
    before.fill(Qt::magenta);
    QLabel label;
    label.setPixmap(before);

    LineOut arrow(nullptr);
    arrow.setLineOut(&label, index);
    QCOMPARE(imageOf(label), before.toImage());
}

void TestLineOutScene::dialogTexts()
{
    SceneMemoryDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Rename the SceneMemory"));
    QCOMPARE(dialog.getSceneMemoryText(), QString("Empty Name"));

    QLabel *prompt = dialog.findChild<QLabel *>();
    QVERIFY(prompt);
    QCOMPARE(prompt->text(), QString("Enter the name of this SceneMemory:"));
    QPushButton *ok = dialog.findChild<QPushButton *>();
    QVERIFY(ok);
    // The ampersand marks the keyboard shortcut and is part of the text that the button returns.
    QCOMPARE(ok->text(), QString("&OK"));
    QLineEdit *edit = dialog.findChild<QLineEdit *>();
    QVERIFY(edit);
    QVERIFY(edit->text().isEmpty());

    // One row: prompt, entry, button from left to right.
    dialog.show();
    // The layout gives the widgets their positions when the dialog is shown, so the x comparisons
    // need a visible window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, testtime::defaultWait()));
    QVERIFY(prompt->x() < edit->x());
    QVERIFY(edit->x() < ok->x());
}

void TestLineOutScene::typedNameIsAccepted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("plain name") << "Live Set A";
    // Blanks count as a name and must come back untrimmed; an entry has to be really empty to
    // cause the warning.
    QTest::newRow("two blanks") << "  ";
    QTest::newRow("non-latin") << QString::fromUtf8("ライブ 1");
}

void TestLineOutScene::typedNameIsAccepted()
{
    QFETCH(QString, typed);
    SceneMemoryDialog dialog(nullptr);
    QLineEdit *edit = dialog.findChild<QLineEdit *>();
    QPushButton *ok = dialog.findChild<QPushButton *>();

    // Must exist before exec(), which does not return until the dialog closes. The callback
    // returns false for a window it does not know and true once it has dealt with one, which
    // handled() counts.
    ModalWatcher watcher([&](QWidget *w) {
        if (w != &dialog)
            return false;
        edit->setText(typed);
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(watcher.handled(), 1);
    QCOMPARE(dialog.getSceneMemoryText(), typed);
    // The accepted name is kept apart from the entry field, which is cleared for the next use.
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!dialog.isVisible());
}

void TestLineOutScene::emptyEntryWarnsThenAcceptsInitialName()
{
    SceneMemoryDialog dialog(nullptr);
    QPushButton *ok = dialog.findChild<QPushButton *>();
    QString boxTitle;
    QString boxText;
    QWidget *boxParent = nullptr;

    ModalWatcher watcher([&](QWidget *w) {
        if (w == &dialog) {
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            // Title, text and parent are copied before the click, since the box may no longer
            // exist after it closes.
            boxTitle = box->windowTitle();
            boxText = box->text();
            boxParent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        return false;
    });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Once for the dialog and once for the box. After the warning is closed the dialog accepts by
    // itself, without a second click on OK.
    QCOMPARE(watcher.handled(), 2);
    // Compared letter for letter with the dialog's own title, so a change of wording there has to
    // be made here too.
    QCOMPARE(boxTitle, QString("Enpty Field"));
    QCOMPARE(boxText, QString("Please enter the name"));
    QCOMPARE(boxParent, &dialog);
    QCOMPARE(dialog.getSceneMemoryText(), QString("Empty Name"));
}

void TestLineOutScene::escapeRejects()
{
    SceneMemoryDialog dialog(nullptr);
    QLineEdit *edit = dialog.findChild<QLineEdit *>();

    ModalWatcher watcher([&](QWidget *w) {
        if (w != &dialog)
            return false;
        // A typed but unconfirmed name must not leak out.
        edit->setText("never confirmed");
        // The key goes to the entry field, which leaves Escape unhandled, so it passes up to the
        // dialog and rejects it.
        QTest::keyClick(edit, Qt::Key_Escape);
        return true;
    });

    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(watcher.handled(), 1);
    QCOMPARE(dialog.getSceneMemoryText(), QString("Empty Name"));
}

QTEST_MAIN(TestLineOutScene)
#include "test_lineout_scene.moc"
