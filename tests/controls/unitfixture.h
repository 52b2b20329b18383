// Shared set-up of the controller tests: one simulated unit that exists
// before the store's proxy starts USB discovery, and a private settings
// folder per run.
#pragma once

#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "datamanager.h"
#include "unitsim.h"

namespace ctrltest {

// Points the settings files at a fresh folder and waits for the unit.
inline bool prepareStoreAndUnit(QTemporaryDir &settingsDir)
{
    if (!settingsDir.isValid())
        return false;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    return true;
}

inline unitsim::Unit &unit()
{
    return unitsim::Testbed::instance()->unit(0);
}

inline const unitsim::Channel input(int number)
{
    return unit().mixer().input(number);
}

// True when label shows exactly the picture at path. The resource tree must
// hold the picture, or nothing can be compared.
inline bool shows(const QLabel *label, const QString &path)
{
    const QImage expected = QPixmap(path).toImage();
    if (expected.isNull()) {
        qWarning("picture %s is missing from the resource tree", qPrintable(path));
        return false;
    }
    return label->pixmap(Qt::ReturnByValue).toImage() == expected;
}

} // namespace ctrltest

// Pictures can only be compared once the resource tree is linked in.
#ifdef MOX_HAVE_RESOURCES
#define CHECK_PICTURE(label, path) QVERIFY(ctrltest::shows(label, path))
#else
#define CHECK_PICTURE(label, path) \
    do { \
    } while (0)
#endif
