#pragma once

#include "Features/DragAndDrop/ViewModels/DropController.h"

#include "Common/UI/RenameTextField.h"
#include "Domain/Models/FileItem.h"
#include "Features/FileList/ViewModels/ItemPositions.h"
#include "Features/IconGrid/ViewModels/IconGridLayout.h"
#include "Features/IconGrid/ViewModels/IconGridSelection.h"
#include "Features/IconGrid/Views/IconCellPainter.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class IconThumbnailProvider;
class QMenu;

// The icon grid of a local folder: equal cells in wrapping rows (IconGridLayout), painted only
// where visible, so a folder of any size lays out in O(1). Clicks, Ctrl-clicks, Shift ranges from
// the anchor, the rubber band and the arrow keys select; a double click opens; Return renames;
// space previews. It is a drag source (the dragged item, or the whole selection when it is part
// of it) and a drop target (a folder cell or an alias of a folder takes the drop, anything else
// sends it to the shown folder), reporting hovered folders for spring-loading. Thumbnails come
// from the provider as cells become visible; a cell that scrolled away or changed its file drops
// its request.
//
// The owner hands in its state with `apply`, which does only the work a change needs: an equal
// item list with an equal look repaints nothing; a rename start or end touches at most two cells;
// a reveal request is acted on once per token. Main thread only.
class IconCollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct RevealRequest {
        QUrl url;
        int token = 0;
    };

    struct Inputs {
        QList<FileItem> items;
        // Empty when `selectsWholeListing`.
        QSet<QUrl> selection;
        // Every one of `items` is selected (a select-all): no URL or lookup per item.
        bool selectsWholeListing = false;
        double iconSize = 64;
        double fontSize = 13;
        QString fontFamily;
        QUrl currentFolder = QUrl::fromLocalFile(QStringLiteral("/"));
        bool isActivePanel = false;
        std::optional<QColor> foreground;
        // The panel colour behind the cells; the palette's base colour when absent.
        std::optional<QColor> background;
        std::optional<QUrl> renamingItemID;
        QString renameDraft;
        std::optional<RevealRequest> reveal;
    };

    struct Callbacks {
        std::function<void(const FileItem&)> onActivate;
        std::function<void()> onActivatePanel;
        std::function<void()> onReturnKey;
        std::function<void()> onQuickLook;
        // Called only when the set differs from the inputs' selection.
        std::function<void(const QSet<QUrl>&)> onSelectionChange;
        // Every item selected: the owner selects its listing whole instead of taking a set.
        std::function<void()> onSelectAll;
        // Dropped local files for a folder; the model decides between move and copy.
        DropController::AcceptFiles onDrop;
        // A new menu each time, owned by the caller of the provider.
        std::function<QMenu*()> contextMenuProvider;
        std::function<void(const std::optional<QUrl>&)> onSpringHover;
        std::function<void()> onSpringEnd;
        std::function<void(const QString&)> onDropError;
        std::function<void(const QString&)> onRenameDraftChange;
        std::function<void()> onRenameCommit;
        std::function<void()> onRenameCancel;
    };

    IconCollectionView(const Inputs& inputs, Callbacks callbacks, IconThumbnailProvider& thumbnails,
                       QWidget* parent = nullptr);
    ~IconCollectionView() override;

    void apply(const Inputs& inputs);

    const Inputs& inputs() const { return m_inputs; }
    const IconGridSelection& selectionState() const { return m_selection; }
    IconGridLayout gridLayout() const;
    // Cell `index` in viewport coordinates.
    QRect itemViewportRect(int index) const;
    // How the cells are drawn: icon size, font and colours.
    IconCellPainter::Style cellStyle() const;
    RenameTextField* renameField() const { return m_renameField; }
    std::optional<int> dropTargetIndex() const { return m_dropIndex; }
    // How many times the whole grid was reloaded and single cells refreshed (tests).
    int fullReloadCount() const { return m_fullReloads; }
    int cellReloadCount() const { return m_cellReloads; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<int> indexAtViewport(QPoint point) const;
    void updateScrollBars();
    // The first item with this URL. O(1) after an O(n) build per item list.
    std::optional<int> indexOf(const QUrl& url) const { return m_positions.indexOf(url); }
    void syncSelectionToOwner();
    void refreshCell(int index);
    void refreshCells(const QSet<int>& indexes);
    void scrollToIndex(int index, bool toTop);
    void updateRenameField();
    void enforceFocusIfActive();
    void handleLeftPress(QMouseEvent* event);
    void startDrag();
    void updateMarquee(QPoint viewportPoint);
    // The folder cell under the point, if any; a drop elsewhere goes to the shown folder.
    std::optional<int> dropIndexAt(QPoint viewportPoint) const;
    QUrl dropFolder(const std::optional<int>& index) const;
    // Decides the drop under the pointer, marks it and reports the folder hovered.
    DropDecision trackDrag(QDragMoveEvent& event);
    std::optional<QImage> thumbnailFor(int index);
    bool isShowing(int index, const QString& taskID) const;

    Inputs m_inputs;
    Callbacks m_callbacks;
    IconThumbnailProvider& m_thumbnails;
    IconGridSelection m_selection;
    ItemPositions m_positions;
    std::optional<QUrl> m_lastRenamingItemID;
    int m_lastRevealToken = 0;
    QPointer<RenameTextField> m_renameField;
    std::optional<int> m_renameIndex;

    // Pointer state.
    std::optional<int> m_pressedIndex;
    QPoint m_pressPoint; // content coordinates
    bool m_pressMaySelectOnly = false;
    bool m_marqueeActive = false;
    IndexRanges m_marqueeBase;
    QRect m_marqueeRect; // content coordinates
    std::optional<int> m_dropIndex;

    // Thumbnail requests in flight and files known to have none, by task identity.
    QSet<QString> m_thumbnailsInFlight;
    QSet<QString> m_thumbnailFailures;

    int m_fullReloads = 0;
    int m_cellReloads = 0;
};
