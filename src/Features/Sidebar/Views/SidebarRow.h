#pragma once

#include "Features/Sidebar/ViewModels/SidebarDropDelegate.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QMenu;
class QDropEvent;
class QMimeData;
class SidebarDropHighlight;

// One clickable line of the sidebar (a row or a section header) around a content widget that
// takes no pointer events of its own: the whole rectangle, padding included, reacts to clicks,
// may be dragged (with a payload the caller builds), may take drops (through a drop delegate), may
// be drawn highlighted as the active place, and shows an insertion line at its top while a shared
// drop mark names it. Trailing widgets (buttons) stay interactive. Main thread.
class SidebarRow : public QWidget {
    Q_OBJECT
public:
    explicit SidebarRow(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    void addTrailingWidget(QWidget* widget);
    void setPadding(int left, int top, int right, int bottom);

    // The rounded background of the active place.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    // Shows the insertion line while `highlight` names `id`.
    void setInsertionMark(SidebarDropHighlight* highlight, const QUuid& id);
    bool isInsertionLineVisible() const;

    // Makes the row draggable; `payload` builds the dragged data.
    void setDragPayload(std::function<QMimeData*()> payload);
    // Hears when a drag or a context menu of the row starts (true) and ends (false): while one
    // runs, the row must not be destroyed.
    void setInteractionCallback(std::function<void(bool)> interaction);
    void setDropDelegate(const SidebarDropDelegate& delegate);
    // Whether a drag over the row would drop files into its folder (drawn as a framed row).
    bool isDropOntoShown() const { return m_dropOnto; }
    // Fills the context menu; an empty menu is not shown.
    void setContextMenuBuilder(std::function<void(QMenu&)> builder);

signals:
    void clicked();
    void hoverChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SidebarDropDelegate::Drag dragAt(const QDropEvent& event) const;
    void setDropOnto(bool onto);

    QWidget* m_content;
    QHBoxLayout* m_layout;
    bool m_highlighted = false;
    QPointer<SidebarDropHighlight> m_insertionHighlight;
    QUuid m_insertionID;
    std::function<QMimeData*()> m_payload;
    std::function<void(bool)> m_interaction;
    std::optional<SidebarDropDelegate> m_dropDelegate;
    std::function<void(QMenu&)> m_menuBuilder;
    std::optional<QPoint> m_pressPosition;
    bool m_dropOnto = false;
};
