/*
 * Keeps a scrolling list of rows in step with the workspace store and routes what the rows report.
 * The store's change signal runs rebuild(), which refills the layout in store order, takes rows
 * from rowFor() and retires those whose workspace is gone. Rows are cached by id in m_rows, while
 * the layout alone holds their order. Drag signals pass through one shared hover slot that decides
 * which row shows the drop bar, and a drop becomes a move to the target's index.
 */
#include "Features/Workspaces/Views/WorkspaceManagerSheet.h"

#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Workspaces/ViewModels/WorkspaceNotifications.h"
#include "Features/Workspaces/Views/WorkspaceManagerRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

WorkspaceManagerSheet::WorkspaceManagerSheet(WorkspaceStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_rowsLayout(new QVBoxLayout)
    , m_addButton(new QPushButton(QStringLiteral("+ ") + L10n::text("workspace.manager.add"), this))
    , m_doneButton(new QPushButton(L10n::text("common.done"), this))
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(420, 360);
    setWindowTitle(L10n::text("workspace.manager.title"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(L10n::text("workspace.manager.title"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(new QLabel(QStringLiteral("\u25A3"), this));
    header->addWidget(title);
    header->addStretch(1);

    auto* listContent = new QWidget;
    auto* centred = new QVBoxLayout(listContent);
    centred->setContentsMargins(10, 8, 10, 8);
    m_rowsLayout->setSpacing(2);
    centred->addLayout(m_rowsLayout);
    // The stretch takes up spare height, so a short list stays at the top instead of spreading
    // over the area.
    centred->addStretch(1);
    auto* list = new QScrollArea(this);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWidget(listContent);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->addWidget(m_addButton);
    footer->addStretch(1);
    footer->addWidget(m_doneButton);
    // Push buttons in a dialog are auto-default unless told otherwise, and would take over Return
    // when focused. Turning it off here keeps "Done" as the default button.
    m_addButton->setAutoDefault(false);
    m_doneButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, [] { WorkspaceNotifications::postCreate(); });
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider(this));
    layout->addWidget(list, 1);
    layout->addWidget(divider(this));
    layout->addLayout(footer);

    connect(&store, &WorkspaceStore::workspacesChanged, this, &WorkspaceManagerSheet::rebuild);
    // The signal reports only later changes, so the first fill has to be asked for.
    rebuild();
}

QList<WorkspaceManagerRow*> WorkspaceManagerSheet::rows() const
{
    QList<WorkspaceManagerRow*> ordered;
    // The layout is read instead of m_rows because a hash has no useful order.
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto* row = qobject_cast<WorkspaceManagerRow*>(m_rowsLayout->itemAt(i)->widget()))
            ordered.append(row);
    }
    return ordered;
}

// Returns the cached row for the id, refreshed with the current record, or creates and connects a
// new one. The id must be in the store, because the search result is dereferenced untested;
// rebuild() passes ids taken from the store's list.
WorkspaceManagerRow* WorkspaceManagerSheet::rowFor(const QUuid& id)
{
    const auto found = std::find_if(m_store.workspaces().begin(), m_store.workspaces().end(),
                                    [&](const WorkspaceSnapshot& ws) { return ws.id == id; });
    if (WorkspaceManagerRow* row = m_rows.value(id)) {
        row->setWorkspace(*found);
        return row;
    }
    auto* row = new WorkspaceManagerRow(*found, this);
    // The handlers capture the id, not a position, so they stay correct when the order changes.
    connect(row, &WorkspaceManagerRow::renameRequested, this,
            [this, id](const QString& name) { m_store.rename(id, name); });
    connect(row, &WorkspaceManagerRow::deleteRequested, this,
            [id] { WorkspaceNotifications::postDelete(id); });
    connect(row, &WorkspaceManagerRow::dragEntered, this, [this, id] { setDropTarget(id, true); });
    connect(row, &WorkspaceManagerRow::dragLeft, this, [this, id] { setDropTarget(id, false); });
    connect(row, &WorkspaceManagerRow::workspaceDropped, this,
            [this, id](const QUuid& dragged) { moveDropped(dragged, id); });
    m_rows.insert(id, row);
    return row;
}

void WorkspaceManagerSheet::rebuild()
{
    while (m_rowsLayout->count() > 0)
        delete m_rowsLayout->takeAt(0);
    // Begins as a copy of all rows and loses each one that still has a workspace. With rows A, B
    // and C and a store now holding C and A, only B remains to be removed.
    QHash<QUuid, WorkspaceManagerRow*> unused = m_rows;
    for (const WorkspaceSnapshot& workspace : m_store.workspaces()) {
        unused.remove(workspace.id);
        WorkspaceManagerRow* row = rowFor(workspace.id);
        m_rowsLayout->addWidget(row);
        // A row created while the sheet is already open has missed its parent's show, so it is
        // shown explicitly.
        row->show();
    }
    for (auto it = unused.begin(); it != unused.end(); ++it) {
        m_rows.remove(it.key());
        // The row is going away and cannot be relied on to send dragLeft, so the hover slot is
        // told here.
        m_dropTarget.leave(it.key());
        // Deletion waits for the event loop. Until then the row, no longer placed by the layout,
        // would remain visible over the others.
        it.value()->hide();
        it.value()->deleteLater(); // it may be the sender of the change
    }
}

void WorkspaceManagerSheet::keyPressEvent(QKeyEvent* event)
{
    // QDialog would call reject() for Escape, so the key is consumed before it gets there. Other
    // keys still reach the base class, which handles Return for the default button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WorkspaceManagerSheet::setDropTarget(const QUuid& id, bool entered)
{
    if (entered)
        m_dropTarget.enter(id);
    else
        m_dropTarget.leave(id);
    // Every row is updated, not just the one named by id, so a row that lost the mark to another
    // drops its bar as well.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        it.value()->setShowsDropBar(m_dropTarget.isHovered(it.key()));
}

// Looks up the target's index at the time of the drop. In the list A, B, C, D, dropping D on B
// calls move(D, 1) and dropping A on C calls move(A, 2). A target that is no longer listed changes
// nothing.
void WorkspaceManagerSheet::moveDropped(const QUuid& draggedID, const QUuid& targetID)
{
    const QList<WorkspaceSnapshot>& workspaces = m_store.workspaces();
    for (qsizetype i = 0; i < workspaces.size(); ++i) {
        if (workspaces[i].id == targetID) {
            m_store.move(draggedID, i);
            // Leaves at once because `workspaces` may refer to the very list that the move has
            // just changed.
            return;
        }
    }
}
