#include <QApplication>

#include "mainwindow.h"
#include "fontsubstitutions.h"

int main(int argc, char *argv[])
{
    // The images live in a static library, which drops an unreferenced
    // resource tree.
    Q_INIT_RESOURCE(resources);

    // Without TZ the C library looks at /etc/localtime again at every
    // local-time conversion, and the toolkit converts a file time for each
    // picture the form loads: thousands of stat calls before the window
    // shows. The panel shows no clock time, so the zone as it stands at
    // start is enough.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    QApplication a(argc, argv);
    installFontSubstitutions();
    MainWindow w;
    w.show();
    return a.exec();
}
