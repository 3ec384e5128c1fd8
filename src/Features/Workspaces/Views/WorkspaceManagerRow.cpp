/*
 * Shows one workspace in the manager list as a drag handle, a name and a delete button, and turns
 * the user's input into signals. Mouse events on the handle come in through an event filter, which
 * starts a QDrag carrying the workspace id once the pointer has moved far enough. The same widget
 * is also a drop target, so a drag begun in one row normally ends in another row's dropEvent,
 * which emits the dragged id.
 */
#include "Features/Workspaces/Views/WorkspaceManagerRow.h"

#include "Domain/Support/Localization.h"
#include "Features/Workspaces/ViewModels/WorkspaceRowRules.h"
#include "Features/Workspaces/Views/WorkspaceSymbols.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

WorkspaceManagerRow::WorkspaceManagerRow(const WorkspaceSnapshot& workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_handle(new QLabel(QStringLiteral("\u2261"), this))
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_StyledBackground);

    QFont handleFont = m_handle->font();
    handleFont.setPointSizeF(12);
    m_handle->setFont(handleFont);
    m_handle->setForegroundRole(QPalette::PlaceholderText);
    m_handle->setToolTip(L10n::text("workspace.manager.reorder_hint"));
    m_handle->setCursor(Qt::OpenHandCursor);
    m_handle->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 5, 6, 5);
    layout->setSpacing(8);
    layout->addWidget(m_handle);

    // The early return leaves m_nameField and m_deleteButton null for the default workspace, which
    // is why commit() tests the field first.
    if (workspace.isDefault) {
        auto* name = new QLabel(workspace.displayName(), this);
        name->setTextFormat(Qt::PlainText);
        auto* lock = new QLabel(this);
        lock->setPixmap(WorkspaceSymbols::lock(10, palette().color(QPalette::PlaceholderText),
                                               devicePixelRatioF()));
        layout->addWidget(name);
        layout->addWidget(lock);
        layout->addStretch(1);
        return;
    }

    m_nameField = new QLineEdit(workspace.name, this);
    m_nameField->setFrame(false);
    m_nameField->setPlaceholderText(L10n::text("workspace.new.default_name"));
    // Covers both Return and the loss of focus.
    connect(m_nameField, &QLineEdit::editingFinished, this, &WorkspaceManagerRow::commit);
    layout->addWidget(m_nameField, 1);

    m_deleteButton = new QToolButton(this);
    m_deleteButton->setAutoRaise(true);
    // Destructive: drawn in red.
    m_deleteButton->setIcon(
        QIcon(WorkspaceSymbols::trash(14, QColor(0xd7, 0x37, 0x2f), devicePixelRatioF())));
    m_deleteButton->setToolTip(L10n::text("workspace.menu.delete"));
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    connect(m_deleteButton, &QToolButton::clicked, this, &WorkspaceManagerRow::deleteRequested);
    layout->addWidget(m_deleteButton);
}

void WorkspaceManagerRow::commit()
{
    if (!m_nameField)
        return;
    // The comparison uses the record last given to setWorkspace, not the text the field began
    // with. Once the new name has arrived there, a second editingFinished with the same text
    // reports nothing.
    if (const auto name = WorkspaceRowRules::renameTarget(m_nameField->text(), m_workspace.name))
        emit renameRequested(*name);
}

void WorkspaceManagerRow::setShowsDropBar(bool shows)
{
    // The sheet calls this on each row for every drag enter and leave, so the test limits
    // repainting to rows whose state really changes.
    if (shows == m_showsDropBar)
        return;
    m_showsDropBar = shows;
    update();
}

bool WorkspaceManagerRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    // The press point is kept in the handle's own coordinates and doubles as the "button is down"
    // flag: without it, mouse moves are ignored.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            m_handlePress = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_handlePress.reset();
    } else if (event->type() == QEvent::MouseMove && m_handlePress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The Manhattan length adds both axes. With a start distance of 10, a move of 6 right and
        // 4 down gives 10 and starts the drag, while 5 and 4 does not.
        if ((mouse->position().toPoint() - *m_handlePress).manhattanLength()
            >= QApplication::startDragDistance()) {
            // Cleared before exec(), which blocks until the drag ends. The handle may not receive
            // the release, and a press left behind would let a later move start a second drag.
            m_handlePress.reset();
            auto* drag = new QDrag(this);
            drag->setMimeData(WorkspaceRowRules::reorderMimeData(m_workspace.id));
            drag->setPixmap(grab());
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WorkspaceManagerRow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_showsDropBar)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 2), palette().color(QPalette::Highlight));
}

void WorkspaceManagerRow::dragEnterEvent(QDragEnterEvent* event)
{
    // source() is null when the drag comes from another application, so such a drag is refused
    // even if it carries the right format.
    if (!event->mimeData()->hasFormat(WorkspaceRowRules::reorderMimeType) || !event->source()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dragEntered();
}

void WorkspaceManagerRow::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt sends move events only after the enter event was accepted, so the format needs no second
    // test.
    event->acceptProposedAction();
}

void WorkspaceManagerRow::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    emit dragLeft();
}

void WorkspaceManagerRow::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event when a drop happens, so the row reports it here. It comes before the
    // id check so that the drop bar also goes away after a refused drop.
    emit dragLeft();
    const auto id = WorkspaceRowRules::reorderID(event->mimeData(), event->source() != nullptr);
    if (!id) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit workspaceDropped(*id);
}
