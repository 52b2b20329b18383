// Finds the update checker's windows among the top-level widgets and answers
// modal ones from a timer, the way a user would.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "informationbox.h"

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

// Polls the active modal widget and hands each new one to handler.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(QWidget *)> handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == m_last)
                return;
            m_last = w;
            QPointer<QWidget> target = w;
            // From a timer of its own, so a nested modal loop cannot block the poll.
            QTimer::singleShot(0, this, [this, target] {
                if (target) {
                    ++m_seen;
                    m_handler(target);
                }
            });
        });
        m_timer.start(10);
    }
    int seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_seen = 0;
};

} // namespace updtest
