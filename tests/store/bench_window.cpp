// Cost of building the main window, the reload of every stored parameter
// included, on a settings file with every key present. Not a test: run by
// hand, under umockdev's preload and the offscreen platform, e.g.
//   LD_PRELOAD=libumockdev-preload.so.0 QT_QPA_PLATFORM=offscreen build/tests/store/bench_window
// One window per process, so one figure per run; with the argument "empty"
// the settings file starts empty instead, with "none" there is no settings
// folder at all (a first start), and with "write" the full file is only
// written (for a run of the panel itself) and no window is built.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

#include "datamanager.h"
#include "fullsettings.h"
#include "mainwindow.h"
#include "unitsim.h"

// The unit must exist before the store in the app library starts looking
// for it; this object is initialised before the library's.
static unitsim::Testbed testbed(1);

static int measure(int keys)
{
    QElapsedTimer t;
    t.start();
    {
        MainWindow w;
        const double built = t.nsecsElapsed() / 1e6;
        std::printf("MainWindow construction with its reload, %d keys stored: %.1f ms\n", keys, built);
    }
    return 0;
}

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    const bool none = app.arguments().contains(QStringLiteral("none"));
    const bool empty = none || app.arguments().contains(QStringLiteral("empty"));

    const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME).fileName();
    if (none) {
        // The update checker finds no host of its own and asks the default
        // one, after the construction measured here.
        QDir(QFileInfo(path).path()).removeRecursively();
        return measure(0);
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(empty ? QByteArray() : storetest::settingsText()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    // The update checker asks a closed local port, never the maker's server.
    dm.saveSetting("Update", "Host", "127.0.0.1:1");
    QSettings(QSettings::NativeFormat, QSettings::UserScope, FILE_DIR, REG_NAME)
        .setValue("Update/Host", "127.0.0.1:1");

    if (app.arguments().contains(QStringLiteral("write")))
        return 0;

    return measure(empty ? 0 : storetest::fullKeyCount());
}
