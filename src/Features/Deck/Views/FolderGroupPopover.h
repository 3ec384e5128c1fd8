#pragma once

#include "Domain/Models/BookmarkFolder.h"

#include <QFrame>
#include <QPointer>

class QVBoxLayout;
class DeckViewModel;

// The popup below a group's chip that lists the group's children, one row each, in the group's
// order: entries, nested groups and separators (see FolderPopoverRow). It lists anew whenever the
// deck changes, also while open. Closing it from inside (opening an entry, Move to top level)
// clears the model's `hoveredFolderID`; any closing emits `dismissed`. Main thread only.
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

signals:
    void dismissed();
    void hoverChanged(bool inside);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fill();

    QPointer<BookmarkFolder> m_group;
    int m_depth;
    int m_maxDepth;
    DeckViewModel& m_model;
    QVBoxLayout* m_layout;
};
