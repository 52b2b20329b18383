// Rename dialog of one scene memory: prompt, entry field and OK in a row.
#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class SceneMemoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SceneMemoryDialog(QWidget *parent = nullptr);
    ~SceneMemoryDialog() override;

    QString getSceneMemoryText();

public slots:
    void decideClicked();

private:
    QPushButton *okButton;
    QLineEdit *nameEdit;
    QString sceneMemoryText;
    QHBoxLayout *rowLayout;
    QLabel *promptLabel;
};
