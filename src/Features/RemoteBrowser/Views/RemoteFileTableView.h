#pragma once

#include "Common/UI/RenameTextField.h"
#include "Features/RemoteBrowser/ViewModels/RemoteRowSelection.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class RemoteEntryTableModel;

// The entry table of a remote panel. Clicks on rows select as the remote panel wants (plain,
// shift range from the anchor, command toggle); double clicks open folders; a right click asks
// for the context menu of the clicked rows; a drag of rows and a drop of local files are handed
// to the owner through signals. Main thread only.
class RemoteFileTableView : public QTableView {
    Q_OBJECT
public:
    explicit RemoteFileTableView(RemoteEntryTableModel* model, QWidget* parent = nullptr);

    RemoteEntryTableModel* entryModel() const { return m_model; }
    const RemoteRowSelection& rowSelection() const { return m_selection; }
    // Shows `paths` as the selection (the anchor stays).
    void setSelectedPaths(const QSet<QString>& paths);
    // Applies one click on the row of `path` with the given modifiers.
    void clickRow(const QString& path, Qt::KeyboardModifiers modifiers);
    // Opens the in-place rename field over the name cell of `path`, holding `draft`; the field
    // reports its one outcome through `callbacks`. Nothing when the row is not listed.
    void beginRename(const QString& path, const QString& draft,
                     const RenameTextField::Callbacks& callbacks);
    // Closes the rename field, if one is open; safe inside the field's own callbacks.
    void endRename();
    RenameTextField* renameField() const { return m_renameField; }

signals:
    void selectedPathsChanged(const QSet<QString>& paths);
    void rowClicked();
    void folderActivated(const QString& path);
    // The rows the menu is for: the clicked row, the selection when it holds the clicked row, or
    // nothing on blank space.
    void contextMenuRequested(const QSet<QString>& paths, const QPoint& globalPosition);
    void dragRequested(const QString& path);
    void localFilesDropped(const QList<QUrl>& urls);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString pathAt(const QPoint& position) const;
    void showSelection();

    RemoteEntryTableModel* m_model;
    RemoteRowSelection m_selection;
    QPoint m_pressPosition;
    QString m_pressPath;
    // A plain press on a row of a multi-selection waits for its release: it may start a drag.
    bool m_clickDeferred = false;
    bool m_applyingSelection = false;
    QPointer<RenameTextField> m_renameField;
    QPersistentModelIndex m_renameCell;
};
