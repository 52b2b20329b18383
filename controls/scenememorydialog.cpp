/*
 * Builds a one-row form whose OK click stores a non-empty entry as the scene memory's name; the
 * caller reads that name afterwards and gets the initial one as long as no entry has been taken.
 */
#include "scenememorydialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Handed back when no name was confirmed.
const char kInitialName[] = "Empty Name";
} // namespace

SceneMemoryDialog::SceneMemoryDialog(QWidget *parent)
    : QDialog(parent)
{
    promptLabel = new QLabel(tr("Enter the name of this SceneMemory:"));
    nameEdit = new QLineEdit;
    okButton = new QPushButton(tr("&OK"));
    sceneMemoryText = QString::fromLatin1(kInitialName);

    rowLayout = new QHBoxLayout;
    rowLayout->addWidget(promptLabel);
    rowLayout->addWidget(nameEdit);
    rowLayout->addWidget(okButton);
    setLayout(rowLayout);

    setWindowTitle(tr("Rename the SceneMemory"));

    // One click takes the entry first, then accepts.
    connect(okButton, SIGNAL(clicked()), this, SLOT(decideClicked()));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

SceneMemoryDialog::~SceneMemoryDialog()
{
    // A layout does not own its widgets, so deleting it first leaves the three controls alive.
    // Each of them leaves the dialog's child list as it is deleted, so the base destructor finds
    // nothing to delete twice.
    delete rowLayout;
    delete okButton;
    delete nameEdit;
    delete promptLabel;
}

QString SceneMemoryDialog::getSceneMemoryText()
{
    return sceneMemoryText;
}

void SceneMemoryDialog::decideClicked()
{
    const QString entry = nameEdit->text();
    if (!entry.isEmpty()) {
        sceneMemoryText = entry;
        nameEdit->clear();
        hide();
        return;
    }
    QMessageBox::information(this, tr("Enpty Field"), tr("Please enter the name"),
                             QMessageBox::Ok, QMessageBox::NoButton);
}
