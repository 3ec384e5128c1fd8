#pragma once

#include "Domain/Models/BookmarkNode.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/Deck/Views/FavoritesChip.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class BookmarkChip;
class BookmarkItem;
class DeckDropSeparator;
class ModelContext;
class QHBoxLayout;
class QLabel;

class QScrollArea;
class QToolButton;
class RecentFoldersStore;
class DeckViewModel;
class UserDefaults;
class WorkspaceStore;

// What the deck bar works with; every reference must outlive the bar.
struct DeckViewServices {
    DeckViewModel& model;
    ModelContext& context; // the object store's main context: the deck, favourites, servers
    WorkspaceStore& workspaces;
    RecentFoldersStore& recentFolders;
    UserDefaults& defaults;
};

// The deck bar above the panes: the home, favourites, saved-servers and recent-folders chips
// (each can be switched off in the settings), then one chip per top-level entry and per top-level
// group of the active workspace (or of none), with a drop gap around each, then the add menu.
// Files dropped on the bar become entries; dragged chips are reordered through the gaps. It shows
// the model's re-pick prompt and error messages. Its height follows the chip settings. It keeps
// no deck state: everything is read anew on each change and changed through the model. Main
// thread only.
class DeckView : public QWidget {
    Q_OBJECT

public:
    static inline const QString showHomeKey = Setting::tessaplumeShowHome.key;
    static inline const QString showFavoritesKey = Setting::tessaplumeShowFavorites.key;
    static inline const QString showRemoteConnectionsKey =
        Setting::tessaplumeShowRemoteConnections.key;
    static inline const QString showRecentFoldersKey = Setting::tessaplumeShowRecentFolders.key;

    explicit DeckView(DeckViewServices services, QWidget* parent = nullptr);
    ~DeckView() override;

    // The chips of the node row, in order.
    QList<BookmarkChip*> chips() const;
    QList<DeckDropSeparator*> separators() const;
    bool showsEmptyHint() const;
    QToolButton* homeChip() const { return m_homeChip; }
    QWidget* favoritesChip() const { return m_favoritesChip; }
    QWidget* remoteConnectionsChip() const { return m_remoteChip; }
    QWidget* recentFoldersChip() const { return m_recentChip; }
    QToolButton* addButton() const { return m_addButton; }
    // The open prompt or error alert, if any.
    QMessageBox* alert() const { return m_alert; }
    // The leading padding of the node row.
    int nodeRowLeadingPadding() const;

    // Runs the locate flow for an entry whose target was lost: the picker, then re-pointing.
    // The picker is replaceable for tests; it returns the chosen URL or nothing.
    void setLocatePicker(std::function<std::optional<QUrl>(const QString& message)> picker);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildFixedChips();
    void rebuildNodes();
    void scheduleNodeRebuild();
    void applyHeight();
    QList<BookmarkNode> topLevelNodes() const;
    void buildAddMenu();
    void showReselectPrompt();
    void showErrorAlert();
    void relocate(BookmarkItem& item);

    DeckViewServices m_services;
    QHBoxLayout* m_layout;
    QToolButton* m_homeChip = nullptr;
    QWidget* m_favoritesChip = nullptr;
    QWidget* m_remoteChip = nullptr;
    QWidget* m_recentChip = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_nodeRow;
    QHBoxLayout* m_nodeLayout;
    QLabel* m_emptyHint = nullptr;
    QToolButton* m_addButton;
    QPointer<QMessageBox> m_alert;
    bool m_rebuildPending = false;
    std::function<std::optional<QUrl>(const QString&)> m_locatePicker;
};
