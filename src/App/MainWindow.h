#pragma once

#include <QMainWindow>

// The single main window ("main"). Holds the sidebar, deck, pane layout and right sidebar as the
// features that fill it are built.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{900, 600};

    explicit MainWindow(QWidget* parent = nullptr);
};
