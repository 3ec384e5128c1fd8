#include "Features/Workspaces/Views/WorkspaceDeckPopover.h"

#include "Domain/Support/Localization.h"
#include "Features/Workspaces/ViewModels/WorkspaceNotifications.h"
#include "Features/Workspaces/Views/WorkspacePopoverRow.h"
#include "Features/Workspaces/Views/WorkspaceSymbols.h"

#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>

namespace {

const QString kCreate = QStringLiteral("create");
const QString kManage = QStringLiteral("manage");

} // namespace

WorkspaceDeckPopover::WorkspaceDeckPopover(const QList<WorkspaceSnapshot>& workspaces,
                                           const QUuid& activeID, std::function<void()> dismiss,
                                           QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_workspaces(workspaces)
    , m_activeID(activeID)
    , m_dismiss(std::move(dismiss))
    , m_rowsLayout(new QVBoxLayout)
{
    setFixedWidth(kWidth);
    m_rowsLayout->setSpacing(1);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    m_createRow = makeActionRow(kCreate, L10n::text("workspace.menu.save_as_new"),
                                QStringLiteral("+"), [] { WorkspaceNotifications::postCreate(); });
    m_manageRow =
        makeActionRow(kManage, L10n::text("workspace.menu.manage"), QStringLiteral("\u2630"),
                      [] { WorkspaceNotifications::postManage(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(1);
    layout->addLayout(m_rowsLayout);
    layout->addSpacing(4);
    layout->addWidget(divider);
    layout->addSpacing(4);
    layout->addWidget(m_createRow);
    layout->addWidget(m_manageRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    rebuild();
}

void WorkspaceDeckPopover::setContent(const QList<WorkspaceSnapshot>& workspaces,
                                      const QUuid& activeID)
{
    m_workspaces = workspaces;
    m_activeID = activeID;
    rebuild();
}

void WorkspaceDeckPopover::rebuild()
{
    for (WorkspacePopoverRow* row : std::as_const(m_workspaceRows)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater(); // it may be the sender of the command that changed the store
    }
    m_workspaceRows.clear();
    m_entries = WorkspaceListEntry::make(m_workspaces, m_activeID);
    for (const WorkspaceListEntry& entry : std::as_const(m_entries)) {
        auto* row = new WorkspacePopoverRow({WorkspaceSymbols::checkmark, entry.isActive,
                                             entry.title, entry.isDefault, entry.keyHint()},
                                            this);
        const QUuid id = entry.id;
        connect(row, &WorkspacePopoverRow::clicked, this, [this, id] {
            WorkspaceNotifications::postSwitchTo(id);
            m_dismiss();
        });
        connect(row, &WorkspacePopoverRow::hovered, this, [this, id](bool inside) {
            if (inside)
                m_hoveredID.enter(id);
            else
                m_hoveredID.leave(id);
            refreshHighlights();
        });
        connect(row, &WorkspacePopoverRow::contextMenuRequested, this,
                [this, entry](const QPoint& position) {
                    QMenu* menu = makeContextMenu(entry, this);
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    menu->popup(position);
                });
        m_rowsLayout->addWidget(row);
        m_workspaceRows.append(row);
    }
    refreshHighlights();
}

void WorkspaceDeckPopover::refreshHighlights()
{
    for (qsizetype i = 0; i < m_workspaceRows.size(); ++i)
        m_workspaceRows[i]->setHighlighted(m_hoveredID.isHovered(m_entries[i].id));
    m_createRow->setHighlighted(m_hoveredAction.isHovered(kCreate));
    m_manageRow->setHighlighted(m_hoveredAction.isHovered(kManage));
}

WorkspacePopoverRow* WorkspaceDeckPopover::makeActionRow(const QString& id, const QString& title,
                                                         const QString& symbol,
                                                         std::function<void()> action)
{
    auto* row = new WorkspacePopoverRow({symbol, true, title, false, {}}, this);
    connect(row, &WorkspacePopoverRow::clicked, this, [this, action] {
        action();
        m_dismiss();
    });
    connect(row, &WorkspacePopoverRow::hovered, this, [this, id](bool inside) {
        if (inside)
            m_hoveredAction.enter(id);
        else
            m_hoveredAction.leave(id);
        refreshHighlights();
    });
    return row;
}

QMenu* WorkspaceDeckPopover::makeContextMenu(const WorkspaceListEntry& entry, QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    const QUuid id = entry.id;
    const auto addItem = [&](const char* key, void (*post)(const QUuid&)) {
        QAction* action = menu->addAction(L10n::text(key));
        action->setEnabled(!entry.isDefault);
        connect(action, &QAction::triggered, this, [this, id, post] {
            post(id);
            m_dismiss();
        });
        return action;
    };
    addItem("workspace.menu.load_startup_config", &WorkspaceNotifications::postLoadStartupConfig);
    addItem("workspace.menu.save_startup_config", &WorkspaceNotifications::postSaveStartupConfig);
    menu->addSeparator();
    addItem("workspace.menu.rename", &WorkspaceNotifications::postRename);
    QAction* remove = addItem("workspace.menu.delete", &WorkspaceNotifications::postDelete);
    remove->setProperty("destructive", true);
    return menu;
}
