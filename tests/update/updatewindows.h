// Finds the update checker's windows among the top-level widgets and answers
// modal ones from a timer, the way a user would.
#pragma once

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>


#include "informationbox.h"
#include "modalwatcher.h"

namespace updtest {

// The shown information box whose message contains part, if any.
inline InformationBox *shownBox(const QString &part)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = dynamic_cast<InformationBox *>(w);
        if (box && box->isVisible() && box->textMessage->toPlainText().contains(part))
            return box;
    }
    return nullptr;
}

inline int shownBoxCount()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<InformationBox *>(w) && w->isVisible())
            ++n;
    return n;
}

// The download window: a shown top-level widget holding a progress bar.
inline QWidget *downloadWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QProgressBar *>())
            return w;
    return nullptr;
}

} // namespace updtest
