#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

#include <optional>

// A file dialog that chooses existing files and folders alike: Qt's own modes take either files
// (and enter a folder on Choose) or folders (and refuse a file). Main thread only; modal.
class FileOrFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    FileOrFolderDialog(QWidget* parent, const QString& message, bool several);

    // Runs the dialog; the chosen items, or nothing when cancelled.
    static std::optional<QList<QUrl>> pick(QWidget* parent, const QString& message, bool several);

public slots:
    void accept() override;
};
