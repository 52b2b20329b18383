// Answers modal windows from the test: polls the active modal widget and
// hands each new one to the test's handler.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>

class ModalWatcher : public QObject
{
public:
    // handler returns true once it has dealt with the widget; a handler
    // that returns nothing deals with every widget it is given.
    template <typename Handler>
    explicit ModalWatcher(Handler handler)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Handler &, QWidget *>>)
            m_handler = [h = std::move(handler)](QWidget *w) mutable { h(w); return true; };
        else
            m_handler = std::move(handler);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    int handled() const { return m_handled; }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == m_last)
            return;
        m_last = w;
        // The handler runs from a timer of its own: a click that opens a
        // nested modal window must not block this poll.
        QPointer<QWidget> target = w;
        QTimer::singleShot(0, this, [this, target] {
            if (!target)
                return;
            if (m_handler(target))
                ++m_handled;
            else if (m_last == target)
                m_last = nullptr;
        });
    }

    std::function<bool(QWidget *)> m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_handled = 0;
};
