#include <QApplication>

#include "mainwindow.h"
#include "fontsubstitutions.h"

int main(int argc, char *argv[])
{
    // The images live in a static library, which drops an unreferenced
    // resource tree.
    Q_INIT_RESOURCE(resources);

    QApplication a(argc, argv);
    installFontSubstitutions();
    MainWindow w;
    w.show();
    return a.exec();
}
