#pragma once

#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/BookmarkNode.h"
#include "Features/Deck/ViewModels/InstantListSource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class AppError;
class BookmarkFolder;
class BookmarkRepositoryProtocol;
class BookmarkResolver;
class DeckUndoCommand;
class NavigationCoordinator;

// The controller behind the deck: every action of the deck views (opening, adding, grouping,
// re-pointing, removing, renaming, separators, moves) goes through it to the repository, the
// resolver and the window's navigation, with undo steps on the window's undo stack. It never
// throws: a failure is logged as "<operation> failed: <description>" and its description put into
// `errorMessage`, which the deck bar shows. The views read the tree themselves. One per main
// window; main thread only.
class DeckViewModel : public QObject, public InstantListSource {
    Q_OBJECT
    Q_PROPERTY(
        QUndoStack* undoManager READ undoManager WRITE setUndoManager NOTIFY undoManagerChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage NOTIFY
                   errorMessageChanged)
    Q_PROPERTY(std::optional<QUuid> renamingNodeID READ renamingNodeID WRITE setRenamingNodeID
                   NOTIFY renamingNodeIDChanged)
    Q_PROPERTY(BookmarkItem* reselectingItem READ reselectingItem WRITE setReselectingItem NOTIFY
                   reselectingItemChanged)
    Q_PROPERTY(std::optional<QUuid> hoveredFolderID READ hoveredFolderID WRITE setHoveredFolderID
                   NOTIFY hoveredFolderIDChanged)

public:
    // Shows a modal picker of files and folders with `message`; the chosen URLs, or nothing when
    // cancelled. Supplied by the view layer.
    using AddPanel = std::function<std::optional<QList<QUrl>>(const QString& message)>;

    // The three services stay the caller's and must outlive the model.
    DeckViewModel(BookmarkRepositoryProtocol& repository, NavigationCoordinator& coordinator,
                        BookmarkResolver& resolver, QObject* parent = nullptr);
    ~DeckViewModel() override;

    BookmarkRepositoryProtocol& repository() const { return m_repository; }
    NavigationCoordinator& coordinator() const { return m_coordinator; }
    BookmarkResolver& resolver() const { return m_resolver; }

    // The window's undo stack; without one no step is registered.
    QUndoStack* undoManager() const { return m_undoManager; }
    void setUndoManager(QUndoStack* stack);
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& message);
    // The node whose inline rename field is open.
    std::optional<QUuid> renamingNodeID() const { return m_renamingNodeID; }
    void setRenamingNodeID(const std::optional<QUuid>& id);
    // The entry whose bookmark cannot be resolved, for which the user picks the new location.
    BookmarkItem* reselectingItem() const { return m_reselectingItem; }
    void setReselectingItem(BookmarkItem* item);
    // The group whose popover opened by hovering its chip.
    std::optional<QUuid> hoveredFolderID() const { return m_hoveredFolderID; }
    void setHoveredFolderID(const std::optional<QUuid>& id);

    void setAddPanel(AddPanel panel) { m_addPanel = std::move(panel); }

    // --- Opening and adding ---

    // A folder is shown in the active panel; a file opens in its application and is selected in
    // its folder. An unresolvable bookmark sets `reselectingItem`; a vanished target sets the
    // missing-target message.
    void openInActivePanel(BookmarkItem& item);
    // Runs the add panel; the chosen items go to `addURLs(_:into:)`.
    void showAddPanel(BookmarkFolder* folder);
    // New entries at the end of the level; no undo step. An empty list does nothing.
    void addURLs(const QList<QUrl>& urls, BookmarkFolder* folder);
    // As `addURLs`, then moves the new entries to `index`, `index + 1`, … of the level.
    void addURLs(const QList<QUrl>& urls, BookmarkFolder* folder, qsizetype index);
    // One new entry at the end of the level, with an undo step that removes it.
    void addURL(const QUrl& url, BookmarkFolder* folder);
    // A new group at the end of the level, with an undo step; opens its rename field.
    void addFolderGroup(const QString& name, BookmarkFolder* folder,
                        const std::optional<QUuid>& workspaceID);
    // Points the entry at `url` and renames it after it; no undo step, no change notification.
    void relocate(BookmarkItem& item, const QUrl& url);

    std::optional<QUrl> instantListRootURL(BookmarkItem& item) override;
    void openChild(const QUrl& url, bool isDirectory) override;

    // --- Editing ---

    // Removes the node (a group with everything inside); undo brings back an entry, an empty
    // group or a separator at the end of its level.
    void remove(const BookmarkNode& node);
    // Stores the trimmed name (an empty one changes nothing), registers the rename-back step and
    // closes the rename field in every case.
    void finishRename(const BookmarkNode& node, const QString& newName);
    // A separator right after `node` in `group` (at the end when `node` is not there).
    void addSeparator(const BookmarkNode& node, BookmarkFolder& group);
    // Places the node at `index` of the target level; the repository refuses what breaks the tree.
    void move(const BookmarkNode& node, BookmarkFolder* folder, qsizetype index);
    // One place up (-1) or down (+1) within the node's level.
    void moveWithinSiblings(const BookmarkNode& node, int direction, BookmarkFolder* folder);
    // Depth-first search of the whole tree, read afresh; unreadable levels count as empty.
    std::optional<BookmarkNode> findNode(const QUuid& id);

signals:
    void undoManagerChanged();
    void errorMessageChanged();
    void renamingNodeIDChanged();
    void reselectingItemChanged();
    void hoveredFolderIDChanged();

private:
    friend class DeckUndoCommand;
    using UndoHandler = std::function<void(DeckViewModel&)>;

    struct ItemSnapshot {
        QString name;
        QByteArray bookmarkData;
        std::optional<QUuid> folderID;
    };
    struct FolderSnapshot {
        QString name;
        std::optional<QUuid> parentID;
    };

    void report(const QString& prefix, const AppError& error);
    QList<BookmarkNode> levelOrEmpty(BookmarkFolder* folder);
    void addCore(const QList<QUrl>& urls, BookmarkFolder* folder);
    std::optional<BookmarkNode> lastAdded(BookmarkFolder* folder,
                                          const QList<BookmarkNode>& allRoot);
    // The group with `id`, when one exists.
    BookmarkFolder* existingFolder(const std::optional<QUuid>& id);

    void registerUndo(UndoHandler handler, const QString& actionName);
    void registerRemoveUndo(const BookmarkNode& node, const QString& actionName);
    void registerAddItemUndo(const ItemSnapshot& snapshot, const QString& actionName);
    void registerAddFolderUndo(const FolderSnapshot& snapshot, const QString& actionName);
    void restoreItem(const ItemSnapshot& snapshot);
    void restoreFolder(const FolderSnapshot& snapshot);
    void restoreSeparator(const std::optional<QUuid>& groupID);

    BookmarkRepositoryProtocol& m_repository;
    NavigationCoordinator& m_coordinator;
    BookmarkResolver& m_resolver;
    QPointer<QUndoStack> m_undoManager;
    std::optional<QString> m_errorMessage;
    std::optional<QUuid> m_renamingNodeID;
    QPointer<BookmarkItem> m_reselectingItem;
    std::optional<QUuid> m_hoveredFolderID;
    AddPanel m_addPanel;
    // The undo step whose handlers are running; registrations then join it.
    DeckUndoCommand* m_runningUndoStep = nullptr;
};
