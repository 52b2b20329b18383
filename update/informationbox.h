// The update checker's information box: a message over a painted background
// with "Update now"/"Update later" (or OK alone) and a do-not-show-again box.
// Its title bar has no close button; only its buttons or the program close it.
#pragma once

#include <QWidget>

#include "informationboxform.h"

class InformationBox : public QWidget, public Ui::InformationBox
{
public:
    explicit InformationBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
