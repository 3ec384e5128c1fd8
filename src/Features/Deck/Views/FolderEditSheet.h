#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class BookmarkFolder;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window-modal editor of a deck group's name and symbol. It edits copies: Save writes the
// trimmed name and the chosen symbol into the group and saves its context (a failure is logged and
// the sheet closes all the same); Cancel leaves the group untouched. Save is disabled while the
// trimmed name is empty. Main thread only.
class FolderEditSheet : public QDialog {
    Q_OBJECT

public:
    // The 37 symbols offered, the default "folder.fill" first.
    static const QStringList& availableSymbols();

    explicit FolderEditSheet(BookmarkFolder& folder, QWidget* parent = nullptr);

    QString draftName() const;
    QString draftSymbol() const { return m_draftSymbol; }
    QLineEdit* nameField() const { return m_nameField; }
    QPushButton* saveButton() const { return m_saveButton; }
    // Picks a symbol as a press on its cell does.
    void chooseSymbol(const QString& symbol);

    void save();

private:
    void refreshSymbols();

    QPointer<BookmarkFolder> m_folder;
    QString m_draftSymbol;
    QLabel* m_preview;
    QLineEdit* m_nameField;
    QPushButton* m_saveButton;
    QList<QToolButton*> m_cells;
};
