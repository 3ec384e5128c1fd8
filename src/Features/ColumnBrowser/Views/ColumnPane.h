#pragma once

#include "Common/UI/RenameTextField.h"
#include "Domain/Models/FileItem.h"
#include "Domain/Models/PanelID.h"
#include "Features/DragAndDrop/ViewModels/DropController.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QUuid>

#include <optional>

class ColumnPaneController;
class ColumnStrip;
class NavigationCoordinator;

class SpringLoadController;
class UserDefaults;

// One column of the column browser: the rows of its folder (icon, name shortened in the middle,
// cloud badge, coloured tag dots, a chevron for folders), each `fontSize` + 14 points high under
// 2 points of padding. A click selects (see ColumnPaneController), a double click opens, a drag
// from a row carries its file (or the selection it belongs to), a drag over empty space draws
// the rubber band. Folder rows take drops into their folder and spring-load after a pause;
// elsewhere drops go into the column's folder. Right-clicking a row offers that row's commands,
// empty space the folder's. Main thread only.
class ColumnPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    ColumnPane(ColumnStrip& strip, const QUuid& columnID, PanelID panel,
               NavigationCoordinator& coordinator, UserDefaults& defaults,
               QWidget* parent = nullptr);
    ~ColumnPane() override;

    ColumnPaneController& controller() const { return *m_controller; }
    const QUuid& columnID() const { return m_columnID; }
    RenameTextField* renameField() const { return m_renameField; }
    SpringLoadController* springLoad() const { return m_springLoad; }
    // The row under a point of the viewport.
    std::optional<int> rowAt(QPoint viewportPoint) const;
    QRect rowViewportRect(int row) const;

signals:
    // A double click asks to open the row's item.
    void openRequested(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    double fontSize() const;
    double rowHeight() const;
    const QList<FileItem>& items() const;
    void updateScrollBars();
    void scrollRowTo(const QUrl& url, bool toTop);
    void updateRenameField();
    void startDrag(const FileItem& item);
    void paintRow(QPainter& painter, const QRect& rect, const FileItem& item, bool selected,
                  bool renaming) const;
    std::optional<QUrl> rowDropFolder(QPoint viewportPoint) const;
    // Decides the drop under the pointer, marks the row and drives spring-loading.
    DropDecision trackDrag(QDragMoveEvent& event);
    // Where the download badge of an item that is not downloaded lies in its row.
    std::optional<QRectF> cloudBadgeRect(const QRect& rect, const FileItem& item) const;

    QPointer<ColumnStrip> m_strip;
    QUuid m_columnID;
    PanelID m_panel;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    ColumnPaneController* m_controller = nullptr;
    SpringLoadController* m_springLoad = nullptr;
    QPointer<RenameTextField> m_renameField;
    std::optional<QUrl> m_renameURL;

    std::optional<int> m_pressedRow;
    QPointF m_pressPoint; // list coordinates
    bool m_marqueeDragging = false;
    std::optional<int> m_dropRow;
};
