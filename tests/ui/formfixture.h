// Shared helpers of the form tests: building the form while every message
// is caught, and reading the form record in member order.
#pragma once

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMutex>
#include <QPixmap>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

#include "ui_mainwindow.h"

namespace formtest {

// Number of objects the form record holds, one pointer each.
constexpr int kMembers = 560;

// Collects every message Qt prints while it is installed.
class MessageLog {
public:
    MessageLog()
    {
        current() = this;
        previous_ = qInstallMessageHandler(&MessageLog::handler);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList messages() const
    {
        QMutexLocker lock(&mutex_);
        return messages_;
    }

private:
    static MessageLog *&current()
    {
        static MessageLog *log = nullptr;
        return log;
    }
    static void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
    {
        MessageLog *log = current();
        if (log) {
            QMutexLocker lock(&log->mutex_);
            log->messages_ << msg;
        }
        if (log && log->previous_)
            log->previous_(type, ctx, msg);
    }

    mutable QMutex mutex_;
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

// The object at each position of the record, in declaration order. Every
// member is a pointer to a QObject-derived class whose first base is QObject.
inline QList<QObject *> recordObjects(const Ui_MainWindow &ui)
{
    static_assert(sizeof(Ui_MainWindow) == kMembers * sizeof(void *),
                  "the form record holds one pointer per object and nothing else");
    QList<QObject *> out;
    const char *base = reinterpret_cast<const char *>(&ui);
    for (int i = 0; i < kMembers; ++i) {
        void *p = nullptr;
        std::memcpy(&p, base + i * sizeof(void *), sizeof p);
        out << static_cast<QObject *>(p);
    }
    return out;
}

inline QImage normalized(const QImage &image)
{
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture of a resource file, or a null image when it is missing.
inline QImage fileImage(const QString &path)
{
    return normalized(QImage(path));
}

// The picture registered on an icon for exactly this mode and state, or a
// null image when none is registered there.
inline QImage iconImage(const QIcon &icon, QIcon::Mode mode, QIcon::State state)
{
    const QList<QSize> sizes = icon.availableSizes(mode, state);
    if (sizes.isEmpty())
        return QImage();
    return normalized(icon.pixmap(sizes.first(), mode, state).toImage());
}

inline QImage labelImage(const QLabel *label)
{
    return normalized(label->pixmap(Qt::ReturnByValue).toImage());
}

} // namespace formtest
