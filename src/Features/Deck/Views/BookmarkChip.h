#pragma once

#include "Domain/Models/BookmarkNode.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/Deck/Views/DeckChipStyle.h"
#include "Features/Deck/Views/FolderGroupPopover.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class RenameTextField;
class DeckViewModel;
class UserDefaults;

// One chip of the deck bar. An entry's chip opens its target on click, offers Open, Rename, Remove
// and its folder's cascading menu on right-click, and turns into an inline name field while the
// model's `renamingNodeID` names it. A group's chip toggles the group's popover (one open in the
// whole deck, named by the model's `hoveredFolderID`), opens it on hover in hover mode or after a
// drag rests on it, takes drops into the group and offers the editor. Both kinds drag their node
// reference. Main thread only.
class BookmarkChip : public QWidget {
    Q_OBJECT

public:
    static inline const QString groupOpenModeKey = Setting::tessaplumeGroupOpenMode.key;
    static constexpr int kSpringOpenMs = 500;
    static constexpr int kHoverCloseMs = 250;
    static constexpr int kPopoverMaxDepth = 3;

    BookmarkChip(const BookmarkNode& node, int depth, DeckViewModel& model, UserDefaults& defaults,
                 QWidget* parent = nullptr);
    ~BookmarkChip() override;

    const BookmarkNode& node() const { return m_node; }
    // The node's id as last shown: readable after its object went (an undo or another window
    // removed it), until the deck's next rebuild drops the chip.
    QUuid nodeID() const { return m_nodeID; }
    // Shows the node anew after a change of the deck (its name, its target, the chip settings);
    // the chip and its open popover stay.
    void refresh(const BookmarkNode& node);
    // Shortens the spring-open and hover-close delays (tests).
    void setDelays(int springOpenMs, int hoverCloseMs);
    FolderGroupPopover* popover() const { return m_popover; }
    RenameTextField* renameField() const { return m_renameField; }
    // Whether the entry's bookmark did not resolve (drawn dimmed with a warning badge).
    bool isUnresolved() const { return m_unresolved; }

    QSize sizeHint() const override;

    // Pointer hover handling of the group chip and its popover (public for the popover).
    void pointerEntered();
    void pointerLeft();
    void popoverHoverChanged(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isHoverMode() const;
    void click();
    void showItemMenu(const QPoint& globalPosition);
    void showGroupMenu(const QPoint& globalPosition);
    void editGroup();
    void readNode();
    void syncRenameField();
    void syncPopover();
    void scheduleHoverOpen(int delayMs);
    void scheduleHoverClose();
    void startDrag();

    BookmarkNode m_node;
    QUuid m_nodeID;
    QMetaObject::Connection m_nodeGone;
    bool m_hiddenAsGone = false;
    int m_depth;
    DeckViewModel& m_model;
    UserDefaults& m_defaults;
    DeckChipStyle m_style;
    bool m_unresolved = false;
    QTimer m_hoverOpenTimer;
    QTimer m_hoverCloseTimer;
    QPointer<FolderGroupPopover> m_popover;
    RenameTextField* m_renameField = nullptr;
    QPoint m_pressPosition;
    bool m_pressed = false;
};
