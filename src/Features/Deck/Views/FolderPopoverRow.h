#pragma once

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkNode.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DeckViewModel;

// One row of a group's popover: an entry (click opens it and closes the popover; right-click gives
// Open, Add separator, Remove and the folder's cascading menu), a nested group (click pops up a
// menu of its own children; right-click moves it up, down, to the top level, adds a separator or
// removes it) or a separator line (right-click removes it). Every row drags its node reference
// and takes drops at its position in the group. Main thread only.
class FolderPopoverRow : public QWidget {
    Q_OBJECT

public:
    enum class Kind { item, folder, separator };

    FolderPopoverRow(const BookmarkNode& node, BookmarkFolder& group, qsizetype index,
                     DeckViewModel& model, std::function<void()> closePopover,
                     QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    const BookmarkNode& node() const { return m_node; }
    qsizetype index() const { return m_index; }
    bool isTargeted() const { return m_targeted; }

    QSize sizeHint() const override;
    // The size a row of `node` asks for in a font of `metrics`, without making the row.
    static QSize sizeHintFor(const BookmarkNode& node, const QFontMetrics& metrics);

    // What a click does.
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showFolderChildrenMenu();
    void setTargeted(bool targeted);

    BookmarkNode m_node;
    QPointer<BookmarkFolder> m_group;
    qsizetype m_index;
    DeckViewModel& m_model;
    std::function<void()> m_closePopover;
    Kind m_kind;
    bool m_targeted = false;
    bool m_pressed = false;
    QPoint m_pressPosition;
};
