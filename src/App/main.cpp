#include "App/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaplume"));
    QApplication::setOrganizationDomain(QStringLiteral("quenby.co"));

    MainWindow window;
    window.show();
    return app.exec();
}
