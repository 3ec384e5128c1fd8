/*
 * Shows a remote folder's rows and keeps a selection of paths, `m_selection`, that Qt's selection
 * model mirrors. Left presses on rows go through `clickRow`, which works out the next selection
 * and shows it with `showSelection`; changes Qt makes itself come back through the
 * `selectionChanged` handler, and `m_applyingSelection` keeps the two directions from feeding each
 * other. A press may still turn into a drag, so press, move and release share `m_pressPath` and
 * `m_clickDeferred`. Opening a folder, menus, drags and drops leave as signals for the owner.
 */
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"

#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Features/RemoteBrowser/ViewModels/RemoteEntryTableModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>

RemoteFileTableView::RemoteFileTableView(RemoteEntryTableModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    // This has to come first: it creates the selection model connected below, and the header has
    // no sections to size until a model is set. A later `setModel` would bring a new selection
    // model without the handler.
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setShowGrid(false);
    setAcceptDrops(true);
    // Qt's own row dragging stays off; `mouseMoveEvent` asks the owner for a drag instead.
    setDragDropMode(QAbstractItemView::DropOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(RemoteEntryTableModel::name, QHeaderView::Stretch);
    horizontalHeader()->setMinimumSectionSize(60);
    setColumnWidth(RemoteEntryTableModel::size, 80);
    setColumnWidth(RemoteEntryTableModel::modified, 150);
    // A reset empties Qt's selection, so the remembered paths are selected again among the new
    // rows. Paths that are no longer listed stay in `m_selection`.
    connect(model, &QAbstractItemModel::modelReset, this, &RemoteFileTableView::showSelection);
    // New rows take the cell widgets down; the owner opens the field again on the new rows.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &RemoteFileTableView::endRename);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // While `showSelection` runs, this signal is only its echo. Without the check, a
        // remembered path that has no row at the moment would be dropped from `m_selection`.
        if (m_applyingSelection)
            return;
        // Keyboard and rubber-band selection write the same set as clicks.
        QSet<QString> paths;
        for (const QModelIndex& row : selectionModel()->selectedRows())
            paths.insert(row.data(RemoteEntryTableModel::PathRole).toString());
        if (paths == m_selection.selection)
            return;
        m_selection.selection = paths;
        emit selectedPathsChanged(paths);
    });
}

void RemoteFileTableView::setSelectedPaths(const QSet<QString>& paths)
{
    // No signal is emitted from here, so an owner that sets the paths it was just told about does
    // not start a loop.
    if (paths == m_selection.selection)
        return;
    m_selection.selection = paths;
    showSelection();
}

void RemoteFileTableView::showSelection()
{
    m_applyingSelection = true;
    QItemSelection rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_selection.selection.contains(index.data(RemoteEntryTableModel::PathRole).toString()))
            rows.select(index, m_model->index(row, RemoteEntryTableModel::columnCount_ - 1));
    }
    // One ClearAndSelect replaces the old rows in a single step, so an empty `rows` clears the
    // selection.
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
}

void RemoteFileTableView::clickRow(const QString& path, Qt::KeyboardModifiers modifiers)
{
    const RemoteRowSelection next =
        m_selection.click(m_model->entries(), path, modifiers.testFlag(Qt::ShiftModifier),
                          modifiers.testFlag(Qt::ControlModifier));
    // Compared before the assignment below overwrites the old set. The new state is stored even
    // when the set is equal, because the click may have moved the anchor, and the signal goes out
    // last so that receivers find the table already up to date.
    const bool changed = next.selection != m_selection.selection;
    m_selection = next;
    showSelection();
    if (changed)
        emit selectedPathsChanged(m_selection.selection);
}

void RemoteFileTableView::beginRename(const QString& path, const QString& draft,
                                      const RenameTextField::Callbacks& callbacks)
{
    // At most one field is open: an earlier one closes even when `path` turns out not to be
    // listed.
    endRename();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex cell = m_model->index(row, RemoteEntryTableModel::name);
        if (cell.data(RemoteEntryTableModel::PathRole).toString() != path)
            continue;
        const bool isFile = !cell.data(RemoteEntryTableModel::IsDirectoryRole).toBool();
        m_renameField = new RenameTextField(draft, isFile, callbacks);
        // Without a filled background the cell's own text would show behind the field.
        m_renameField->setAutoFillBackground(true);
        // A persistent index follows the cell when rows move and turns invalid when its row goes,
        // which `endRename` checks.
        m_renameCell = cell;
        scrollTo(cell);
        setIndexWidget(cell, m_renameField);
        return;
    }
}

void RemoteFileTableView::endRename()
{
    if (!m_renameField)
        return;
    // The member is cleared before the field is hidden, since losing focus can run the field's
    // callbacks and lead back here; the nested call then finds null and returns.
    RenameTextField* field = std::exchange(m_renameField, nullptr);
    field->hide();
    // The table lets go of its cell widget without deleting it; the field may be inside its own
    // key or focus handler, so it goes on a later turn.
    if (m_renameCell.isValid())
        setIndexWidget(m_renameCell, nullptr);
    m_renameCell = QPersistentModelIndex();
    field->deleteLater();
    setFocus(Qt::OtherFocusReason);
}

QString RemoteFileTableView::pathAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.data(RemoteEntryTableModel::PathRole).toString() : QString();
}

void RemoteFileTableView::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->position().toPoint();
    // An empty path stands for a press on blank space, which neither starts a drag nor counts as a
    // deferred click.
    m_pressPath = pathAt(m_pressPosition);
    m_clickDeferred = false;
    if (event->button() == Qt::LeftButton && !m_pressPath.isEmpty()) {
        // A press on a selected row without modifiers may start a drag of the whole selection;
        // when no drag starts, the release makes it the plain click it was.
        m_clickDeferred = event->modifiers() == Qt::NoModifier
                          && m_selection.selection.contains(m_pressPath)
                          && m_selection.selection.size() > 1;
        // With three rows selected, a plain press on one of them waits for the release. A Ctrl
        // press on that row, or a plain press on the only selected row, is applied at once.
        if (!m_clickDeferred)
            clickRow(m_pressPath, event->modifiers());
        setFocus(Qt::MouseFocusReason);
        emit rowClicked();
        return;
    }
    // A right press leaves the selection alone; `contextMenuEvent` works out which rows the menu
    // is for.
    if (event->button() == Qt::RightButton)
        return;
    // Blank space and other buttons keep Qt's handling. Any selection change it makes reaches
    // `m_selection` through the `selectionChanged` handler.
    QTableView::mousePressEvent(event);
}

void RemoteFileTableView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !m_pressPath.isEmpty()
        && (event->position().toPoint() - m_pressPosition).manhattanLength()
               >= QApplication::startDragDistance()) {
        // Taking the path leaves it empty, so one press asks for at most one drag. Dropping the
        // deferral keeps the release from applying a click after the drag and losing the
        // multi-selection.
        const QString path = std::exchange(m_pressPath, QString());
        m_clickDeferred = false;
        emit dragRequested(path);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void RemoteFileTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // On a left release the flag is reset as it is read, so a deferred click is applied at most
    // once.
    if (event->button() == Qt::LeftButton && std::exchange(m_clickDeferred, false)
        && !m_pressPath.isEmpty()) {
        clickRow(m_pressPath, Qt::NoModifier);
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void RemoteFileTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A file or blank space does nothing here, and the event is not passed on to QTableView.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.data(RemoteEntryTableModel::IsDirectoryRole).toBool())
        emit folderActivated(index.data(RemoteEntryTableModel::PathRole).toString());
}

void RemoteFileTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QString path = pathAt(event->pos());
    QSet<QString> paths;
    // For a row outside the selection the menu gets that row alone, while the selection on screen
    // stays as it is.
    if (!path.isEmpty())
        paths = m_selection.selection.contains(path) ? m_selection.selection : QSet<QString>{path};
    emit contextMenuRequested(paths, event->globalPos());
}

void RemoteFileTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is answered like moving, so the drag gets the right answer from its first event.
    dragMoveEvent(event);
}

void RemoteFileTableView::dragMoveEvent(QDragMoveEvent* event)
{
    // Local files are uploaded, never moved; remote rows are refused (no remote-to-remote copy).
    DropController::answerMove(*event, DropController::decide(DropController::request(
                                           *event, DropRequest::Target::remoteFolder, QUrl())));
}

void RemoteFileTableView::dropEvent(QDropEvent* event)
{
    // The request is built again from the drop itself, with the same target as in `dragMoveEvent`.
    // Of the handlers only the one taking local file URLs is filled, and it passes them to the
    // owner.
    const DropDecision done = DropController::perform(
        DropController::request(*event, DropRequest::Target::remoteFolder, QUrl()),
        event->mimeData(),
        {{}, [this](const QList<QUrl>& urls) { emit localFilesDropped(urls); }, {}, {}});
    if (!done.accepted()) {
        event->ignore();
        return;
    }
    // The drag source is told the action that was decided, which may differ from the one it
    // proposed.
    event->setDropAction(done.action);
    event->accept();
}
