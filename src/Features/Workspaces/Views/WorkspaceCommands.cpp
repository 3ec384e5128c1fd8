#include "Features/Workspaces/Views/WorkspaceCommands.h"

#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Workspaces/ViewModels/WorkspaceListEntry.h"
#include "Features/Workspaces/ViewModels/WorkspaceNotifications.h"
#include "Features/Workspaces/Views/WorkspaceSymbols.h"

#include <QActionGroup>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

// The modifier is Option on the Mac (Qt's Alt) with no Command.
QKeySequence optionKey(QChar key)
{
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key.unicode())));
}

} // namespace

WorkspaceCommands::WorkspaceCommands(WorkspaceStore& store, QWidget* parent)
    : QMenu(L10n::text("menu.workspace"), parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("menu.workspace"));
    // The active workspace is one choice among them.
    m_choices = new QActionGroup(this);
    connect(&store, &WorkspaceStore::workspacesChanged, this, &WorkspaceCommands::rebuild);
    connect(&store, &WorkspaceStore::activeWorkspaceIDChanged, this, &WorkspaceCommands::rebuild);
    rebuild();
}

namespace {

constexpr int kLockSize = 10;
constexpr int kShortcutClearance = 20;

} // namespace

QRect WorkspaceCommands::lockRect() const
{
    if (!m_defaultItem)
        return {};
    const QRect item = actionGeometry(m_defaultItem);
    QStyleOptionMenuItem option;
    initStyleOption(&option, m_defaultItem);
    // In the gap the title's trailing spaces keep free, clear of the shortcut column and of the
    // border styles leave to its right.
    const int right = item.right() - option.reservedShortcutWidth - kShortcutClearance;
    return QRect(right - kLockSize, item.center().y() - kLockSize / 2, kLockSize, kLockSize);
}

void WorkspaceCommands::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    const QRect lock = lockRect();
    if (lock.isEmpty() || !event->rect().intersects(lock))
        return;
    const bool selected = activeAction() == m_defaultItem;
    QPainter painter(this);
    painter.drawPixmap(lock.topLeft(),
                       WorkspaceSymbols::lock(kLockSize,
                                              palette().color(selected ? QPalette::HighlightedText
                                                                       : QPalette::Text),
                                              devicePixelRatioF()));
}

void WorkspaceCommands::rebuild()
{
    clear();
    m_defaultItem = nullptr;
    for (const WorkspaceListEntry& entry :
         WorkspaceListEntry::make(m_store.workspaces(), m_store.activeWorkspaceID())) {
        QString title = WorkspaceSymbols::escapedForAction(entry.title);
        // Room for the drawn lock after the name.
        if (entry.isDefault)
            title += QStringLiteral("      ");
        QAction* action = addAction(title);
        if (entry.isDefault)
            m_defaultItem = action;
        action->setData(entry.id);
        action->setCheckable(true);
        action->setChecked(entry.isActive);
        m_choices->addAction(action);
        if (entry.key)
            action->setShortcut(optionKey(*entry.key));
        const QUuid id = entry.id;
        connect(action, &QAction::triggered, this,
                [id] { WorkspaceNotifications::postSwitchTo(id); });
    }
    addSeparator();
    QAction* create = addAction(L10n::text("workspace.menu.save_as_new"));
    create->setObjectName(QStringLiteral("workspace.menu.save_as_new"));
    connect(create, &QAction::triggered, this, [] { WorkspaceNotifications::postCreate(); });
    addSeparator();
    QAction* manage = addAction(L10n::text("workspace.menu.manage"));
    manage->setObjectName(QStringLiteral("workspace.menu.manage"));
    connect(manage, &QAction::triggered, this, [] { WorkspaceNotifications::postManage(); });
}
