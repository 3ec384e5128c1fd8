#include "App/MainWindow.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tessaplume"));
    setMinimumSize(minimumWindowSize);
    resize(1200, 800);
    setCentralWidget(new QWidget(this));
}
