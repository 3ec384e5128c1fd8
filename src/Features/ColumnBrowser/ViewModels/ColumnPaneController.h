#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/PanelID.h"
#include "Domain/Repositories/FileSystemRepositoryProtocol.h"
#include "Features/FileList/ViewModels/ItemPositions.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

class ColumnStrip;
class FileListViewModel;

// The behaviour of one column of the column browser, apart from drawing: its own folder model
// (listed when shown, watched 1.5 s after its first listing), selection by click, Ctrl-click,
// Shift range and rubber band, the arrow keys, auto-selection of the first item when a later
// column gains focus. The panel's file commands reach its model while it is the panel's command
// column (`ColumnFileView::commandModel`). It reads and
// writes its column in the strip it belongs to; once its column has left the strip every
// operation does nothing. Main thread only.
class ColumnPaneController : public QObject {
    Q_OBJECT
public:
    // The height of a row for a panel font size, and the empty space above the first row.
    static double rowHeight(double fontSize) { return fontSize + 14; }
    static constexpr double kTopPadding = 2;

    ColumnPaneController(ColumnStrip& strip, const QUuid& columnID, PanelID panel,
                         std::shared_ptr<FileSystemRepositoryProtocol> repository,
                         QObject* parent = nullptr);
    ~ColumnPaneController() override;

    FileListViewModel& model() const { return *m_model; }
    const QUuid& columnID() const { return m_columnID; }
    // The column's position in the strip; -1 once it has left.
    int index() const;
    bool isFocused() const;
    bool autoSelectOnFocus() const { return index() > 0; }
    bool isLastColumn() const;
    bool isActiveColumn() const;

    const std::optional<QUrl>& selectionAnchor() const { return m_selectionAnchor; }
    const std::optional<QUrl>& scrollTargetID() const { return m_scrollTargetID; }
    const std::optional<QRectF>& marqueeBand() const { return m_marqueeBand; }
    // The positions of the model's displayed items, kept in step with them.
    const ItemPositions& positions() const;

    // Lists the column's folder and starts watching it after the model's start delay.
    void load();

    // Clicks on a row; Ctrl toggles (Shift is then ignored), Shift ranges from the anchor.
    void handleRowClick(const FileItem& item, Qt::KeyboardModifiers modifiers);
    // The item alone becomes the selection and is reported to the strip.
    void select(const FileItem& item);
    // The displayed items between the two replace the selection; the target alone (and the new
    // anchor) when either is not displayed.
    void selectRange(const QUrl& anchor, const QUrl& target);
    // The arrow keys; false when the key is not the column's (another key, or a rename open).
    bool handleArrowKey(int key, Qt::KeyboardModifiers modifiers);
    void moveSelection(bool forward, bool extend);
    // The rubber band from `start` to `current` in list coordinates selects the rows it
    // crosses (strictly: touching a row's edge is not enough); modifiers play no part.
    void updateMarquee(QPointF start, QPointF current, double fontSize);
    void endMarquee();
    // The rows a vertical band crosses, for rows of `rowHeight` starting at `topPadding`.
    static QList<int> rowsInBand(double minY, double maxY, double rowHeight, double topPadding,
                                 int count);

signals:
    void scrollTargetRequested(const QUrl& url);
    void marqueeBandChanged();

private:
    void focusColumn();
    void setSelectedURL(const std::optional<QUrl>& url);
    void followFocus();

    QPointer<ColumnStrip> m_strip;
    QUuid m_columnID;
    PanelID m_panel;
    FileListViewModel* m_model;
    std::optional<QUrl> m_selectionAnchor;
    std::optional<QUrl> m_scrollTargetID;
    std::optional<QRectF> m_marqueeBand;
    mutable ItemPositions m_positions;
};
