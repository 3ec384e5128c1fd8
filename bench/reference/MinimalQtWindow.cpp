// The start-up benchmark's floor: what Qt alone costs to show a main window on this machine (the
// dynamic loader binding Qt's libraries, the platform plugin, fonts, the style), with a menu bar,
// a toolbar of themed icons and a status bar, so that the difference to the app is the app's own.
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("reference"));
    window.resize(1200, 760);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
    for (const char* icon : {"go-previous", "go-next", "folder-new", "edit-delete", "view-list"})
        tools->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), QString::fromLatin1(icon));
    window.setCentralWidget(new QTreeView(&window));
    window.statusBar()->showMessage(QStringLiteral("ready"));
    window.show();
    return app.exec();
}
