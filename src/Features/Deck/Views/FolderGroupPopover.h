#pragma once

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkNode.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

class DeckViewModel;
class FolderPopoverRow;
class QLabel;
class QScrollArea;

// The popup below a group's chip that lists the group's children, one row each, in the group's
// order: entries, nested groups and separators (see FolderPopoverRow). A group taller than the
// popover may grow (two thirds of the screen) scrolls; only the rows in sight and a screenful
// around them exist, so a group of thousands of entries opens, scrolls and lists anew as fast as
// a short one. It lists anew whenever the deck changes, also while open, keeping its scroll
// position. Closing it from inside (opening an entry, Move to top level) clears the model's
// `hoveredFolderID`; any closing emits `dismissed`. Main thread only.
class FolderGroupPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 220;

    FolderGroupPopover(BookmarkFolder& group, int depth, int maxDepth, DeckViewModel& model,
                       QWidget* parent = nullptr);

    // Shows the popover with its top-left corner at `globalPosition`.
    void popup(const QPoint& globalPosition);
    // Closes it as a choice inside it does.
    void dismiss();

    // Lists the group's children again.
    void rebuild();

    // The scroll area the rows lie in.
    QScrollArea* scrollArea() const { return m_scroll; }
    // How many children the group lists (rows exist only for those near the sight).
    qsizetype rowCount() const { return m_children.size(); }

    QSize sizeHint() const override;

signals:
    void dismissed();
    void hoverChanged(bool inside);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearRows();
    void showMessage(const char* key);
    // Makes the rows of the children near the sight and lets go of those far from it.
    void placeRows();

    QPointer<BookmarkFolder> m_group;
    int m_depth;
    int m_maxDepth;
    DeckViewModel& m_model;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QLabel* m_message = nullptr;
    QList<BookmarkNode> m_children;
    // The top of each child's row in the content, and the content's height after the last.
    QList<int> m_tops;
    int m_contentWidth = 0;
    QHash<qsizetype, FolderPopoverRow*> m_rows;
};
