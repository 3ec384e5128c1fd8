#pragma once

#include "Features/Tray/ViewModels/TrayDeckNode.h"

#include <QColor>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BookmarkItem;
class InstantListMenu;
class InstantListSource;
class TrayClickableRow;
class TraySymbolLabel;
class QVBoxLayout;

// One node of the deck tree in the menu-bar popover, indented by depth × 34 + 12 pixels:
// - an item: its name; a click opens its resolved target through `onActivate`; a right click or
//   Control-click opens its folder's cascading menu; a bookmark that does not resolve leaves the
//   row at 40 % opacity and clicks do nothing;
// - a separator: a thin line;
// - a folder group: chevron, icon, name and a badge when it belongs to a workspace; a click opens
//   or closes it, showing its children one level deeper beneath it.
// Main thread.
class TrayNodeRow : public QWidget {
    Q_OBJECT
public:
    // What every row of one popover shares, handed unchanged from a row to its children.
    struct Context {
        std::function<void(const QUrl&)> onActivate;
        // Supplies and opens an item's folder menu; held weakly, as the menus hold it.
        std::weak_ptr<InstantListSource> instantListSource;
        // Told true when an item's folder menu opens and false when it closes.
        std::function<void(bool)> onMenuTracking;
        std::function<void()> closePopover;
        // The folder menus' colours; nothing for the system's.
        std::optional<QColor> menuBackground;
        std::optional<QColor> menuForeground;
        // The folder groups open in this popover, so a rebuilt row keeps its state.
        std::shared_ptr<QSet<QUuid>> expandedFolders = std::make_shared<QSet<QUuid>>();
    };

    static constexpr int indentStep = 34;
    static constexpr int baseInset = 12;

    TrayNodeRow(const TrayDeckNode& node, int depth, std::shared_ptr<const Context> context,
                   QWidget* parent = nullptr);

    const TrayDeckNode& node() const { return m_node; }
    bool isExpanded() const;
    // The rows beneath an open folder group; empty otherwise.
    QList<TrayNodeRow*> childRows() const;
    // The clickable part (the item or folder-group row); null for a separator.
    TrayClickableRow* clickTarget() const { return m_clickTarget; }
    // The resolved target of an item row.
    const std::optional<QUrl>& resolvedURL() const { return m_url; }
    // The item's folder menu as a right click opens it; null when it has none.
    std::unique_ptr<InstantListMenu> makeFolderMenu();

private:
    void buildItemRow(BookmarkItem& item);
    void buildSeparatorRow();
    void buildFolderRow();
    void toggle();
    void rebuildChildren();
    void forgetDescendants(const TrayDeckNode& node);

    TrayDeckNode m_node;
    int m_depth;
    std::shared_ptr<const Context> m_context;
    TrayClickableRow* m_clickTarget = nullptr;
    TraySymbolLabel* m_chevron = nullptr;
    QWidget* m_childrenBox = nullptr;
    QVBoxLayout* m_childrenLayout = nullptr;
    std::optional<QUrl> m_url;
};
