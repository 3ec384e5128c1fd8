#pragma once

#include "Domain/Models/FileItem.h"

#include <QPointer>
#include <QWidget>

class FileListViewModel;
class FilePreviewView;
class FilePropertiesLoader;
class FilePropertiesView;
class MultiSelectionStatsView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SelectionStatsLoader;
class UserDefaults;
class WrappedTextView;

// The inspector's info tab: for several items their statistics; for one item a header (a preview
// by the file's kind, or the folder's icon, with its name and kind), its compact properties and,
// for an image directly in the listed folder, a button that opens the image converter; a note
// when nothing is selected. It reads the inspector's two loaders and keeps no state of its own.
// Main thread only.
class RightSidebarInfoTab : public QWidget {
    Q_OBJECT
public:
    RightSidebarInfoTab(FilePropertiesLoader& loader, SelectionStatsLoader& statsLoader,
                        UserDefaults& defaults, QWidget* parent = nullptr);

    // Shows the selection of `model` (none: no active tab). A header is rebuilt only when the
    // single item changes, so its preview starts afresh for every file and only then.
    void showSelection(const QList<FileItem>& selectedItems, FileListViewModel* model,
                       double availableHeight);

    // The desktop's word for the item's type ("JPEG image"), "right_sidebar.kind.folder" for a
    // folder, "right_sidebar.kind.file" when the type has none.
    static QString kindDescription(const FileItem& item);
    // An image lying directly in the folder the tab lists, with no search open.
    static bool canConvert(const FileItem& item, const FileListViewModel* model);

    // For tests and the window's own checks.
    FilePreviewView* preview() const { return m_preview; }
    FilePropertiesView* propertiesView() const { return m_properties; }
    MultiSelectionStatsView* statsView() const { return m_stats; }
    QPushButton* convertButton() const { return m_convert; }
    QString shownName() const;
    QString shownKind() const;
    // "none", "single" or "multi".
    QString shownPage() const;

private:
    void followProperties();
    void setPage(int index);
    void buildHeader(const FileItem& item, double availableHeight);

    FilePropertiesLoader& m_loader;
    SelectionStatsLoader& m_statsLoader;
    QStackedWidget* m_pages;
    MultiSelectionStatsView* m_stats;
    QWidget* m_single;
    QVBoxLayout* m_headerLayout;
    QWidget* m_picture = nullptr;
    FilePreviewView* m_preview = nullptr;
    WrappedTextView* m_name;
    QLabel* m_kind;
    QStackedWidget* m_propertiesStack;
    FilePropertiesView* m_properties;
    QWidget* m_convertBlock;
    QPushButton* m_convert;
    std::optional<FileItem> m_item;
    QPointer<FileListViewModel> m_model;
    UserDefaults& m_defaults;
};
