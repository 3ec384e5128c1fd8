#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

#include <optional>

class QPushButton;

// A file dialog that chooses existing files and folders alike, several at once when asked: Qt's
// own modes take either files (and enter a folder on Choose) or folders (and refuse a file, with
// Choose greyed out while a file is selected). Main thread only; modal.
class FileOrFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    FileOrFolderDialog(QWidget* parent, const QString& message, bool several);

    // Runs the dialog, opened in `startFolder` when that is a local folder; the chosen items as
    // the app's URLs of their bytes, or nothing when cancelled. Qt's dialog lists names by their
    // UTF-8 and leaves out one that is not UTF-8: such an item cannot be chosen here, nor a
    // folder so named entered (the panels' own selection takes them).
    static std::optional<QList<QUrl>> pick(QWidget* parent, const QString& message, bool several,
                                           const QUrl& startFolder = {});

    // The dialog's Choose button.
    QPushButton* chooseButton() const { return m_choose; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether Choose may take what is selected now: something, and all of it existing.
    bool selectionExists() const;

    QPushButton* m_choose = nullptr;
};
