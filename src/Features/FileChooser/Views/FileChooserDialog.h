#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListSortDescriptor.h"
#include "Features/FileChooser/ViewModels/FileChooserRequest.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QUrl>

#include <memory>

class FileSystemRepositoryProtocol;
class FileTableView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The app's own file chooser: a folder's listing in the app's file table, which shows every name
// as the panels do (a byte that is not UTF-8 as "\xE9") and enters a folder of any name, beside
// the standard places. It lists the folders and the files the request admits; Ctrl+H shows or
// hides hidden items; a save panel also makes new folders. A double-click enters a folder or chooses a file; the default button
// chooses the selection (a selected folder is entered where files are asked for), the folder
// shown where folders are asked for and nothing is selected, or, in a save panel, the typed name
// in the folder shown, asking before it replaces a file. Main thread only.
class FileChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit FileChooserDialog(const FileChooserRequest& request, QWidget* parent = nullptr);
    ~FileChooserDialog() override;

    // What was chosen once the dialog is accepted, as the app's URLs.
    const QList<QUrl>& chosen() const { return m_chosen; }
    // The folder shown, and its listing as shown once `isListed`.
    const QUrl& folder() const { return m_folder; }
    const QList<FileItem>& listing() const { return m_items; }
    // The listing of `folder()` is shown (or why it could not be read).
    bool isListed() const { return m_listedGeneration == m_generation; }

    FileTableView* table() const { return m_table; }
    QPushButton* chooseButton() const { return m_choose; }
    QToolButton* upButton() const { return m_up; }
    QListWidget* places() const { return m_places; }
    // The name field and the New Folder button of a save panel; null otherwise.
    QLineEdit* nameField() const { return m_name; }
    QToolButton* newFolderButton() const { return m_newFolder; }

    // Lists `folder`; `listed` follows.
    void enter(const QUrl& folder);

public slots:
    void accept() override;

signals:
    // The listing of `folder()` is shown (or why it could not be read).
    void listed();

private:
    void list();
    void showListing(QList<FileItem> items);
    void showUnreadable(const QString& reason);
    void applyTable();
    void activate(const FileItem& item);
    // Asks for a name and makes that folder in the one shown, then enters it.
    void makeFolder();
    void selectionChanged(const QSet<QUrl>& selection);
    void refreshButton();
    QList<const FileItem*> selectedItems() const;
    // The name the field holds, as bytes where it shows a listed name.
    QString typedName() const;
    void finish(QList<QUrl> chosen);

    FileChooserRequest m_request;
    std::shared_ptr<FileSystemRepositoryProtocol> m_repository;
    QUrl m_folder;
    QList<FileItem> m_items;
    QSet<QUrl> m_selection;
    FileListSortDescriptor m_sort{FileListColumn::name, true};
    bool m_showsHidden = false;
    // The number of the latest listing asked for, and of the one shown.
    int m_generation = 0;
    int m_listedGeneration = -1;
    // The listed name whose shown form was put into the name field.
    QString m_nameSource;
    QList<QUrl> m_chosen;

    QToolButton* m_up = nullptr;
    QLabel* m_path = nullptr;
    QListWidget* m_places = nullptr;
    FileTableView* m_table = nullptr;
    QLabel* m_note = nullptr;
    QLineEdit* m_name = nullptr;
    QToolButton* m_newFolder = nullptr;
    QPushButton* m_choose = nullptr;
};
