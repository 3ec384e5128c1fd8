#include "Features/MenuBarExtra/Views/MenuBarPopoverView.h"

#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/MenuBarExtra/ViewModels/MenuBarPopoverColors.h"
#include "Features/MenuBarExtra/Views/MenuBarHandOver.h"
#include "Features/MenuBarExtra/Views/MenuBarInstantListSource.h"
#include "Features/MenuBarExtra/Views/MenuBarStatusBar.h"
#include "Features/MenuBarExtra/Views/RemoteConnectionsMenuGroup.h"
#include "Features/MenuBarExtra/Views/WorkspacesMenuGroup.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString showRemoteKey = Setting::menuBarShowRemoteConnections.key;
const QString remoteAlwaysExpandedKey = Setting::menuBarRemoteConnectionsAlwaysExpanded.key;
const QString showWorkspacesKey = Setting::menuBarShowWorkspaces.key;
const QString workspacesAlwaysExpandedKey = Setting::menuBarWorkspacesAlwaysExpanded.key;

// The store's live query: every object of the class in sortOrder; a failed read lists nothing.
template <class Model> QList<Model*> fetchAll(ModelContext& context)
{
    try {
        return context.fetch<Model>();
    } catch (const AppError& error) {
        AppLog::error(LogCategory::menuBar,
                      QStringLiteral("menu bar fetch failed: ") + error.description());
        return {};
    }
}

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

MenuBarPopoverView::MenuBarPopoverView(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_rowContext(std::make_shared<MenuBarNodeRow::Context>())
{
    setFixedWidth(fixedWidth);
    setAutoFillBackground(true);

    m_rowContext->onActivate = [this](const QUrl& url) {
        MenuBarHandOver::openFolder(url, [close = m_services.onCloseRequested] { close(); });
    };
    m_rowContext->instantListSource = &MenuBarInstantListSource::shared();
    m_rowContext->onMenuTracking = m_services.onMenuTracking;
    m_rowContext->closePopover = m_services.onCloseRequested;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column = new QWidget(m_scroll);
    m_column->setAutoFillBackground(false);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 6, 0, 6);
    m_columnLayout->setSpacing(0);

    m_workspacesGroup = new WorkspacesMenuGroup(
        false,
        [this](const QUuid& id) {
            MenuBarHandOver::switchWorkspace(id,
                                             [close = m_services.onCloseRequested] { close(); });
        },
        m_column);
    m_remoteGroup = new RemoteConnectionsMenuGroup(
        false,
        [this](const QUuid& id) {
            MenuBarHandOver::openRemoteConnection(
                id, [close = m_services.onCloseRequested] { close(); });
        },
        m_column);
    auto* dividerBox = new QWidget(m_column);
    auto* dividerLayout = new QVBoxLayout(dividerBox);
    dividerLayout->setContentsMargins(0, 4, 0, 4);
    m_groupsDivider = makeDivider(dividerBox);
    dividerLayout->addWidget(m_groupsDivider);
    m_emptyText = new QLabel(L10n::text("menu_bar.empty"), m_column);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setWordWrap(true);
    m_emptyText->setContentsMargins(14, 12, 14, 12);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);

    m_columnLayout->addWidget(m_workspacesGroup);
    m_columnLayout->addWidget(m_remoteGroup);
    m_columnLayout->addWidget(dividerBox);
    m_columnLayout->addWidget(m_emptyText);
    m_columnLayout->addStretch(1);
    m_scroll->setWidget(m_column);
    outer->addWidget(m_scroll);
    outer->addWidget(makeDivider(this));

    m_statusBar = new MenuBarStatusBar(
        m_services.defaults,
        [this](const QUrl& url) {
            MenuBarHandOver::openFolder(url, [close = m_services.onCloseRequested] { close(); });
        },
        [this] {
            MenuBarHandOver::openMenuBarSettings([close = m_services.onCloseRequested] { close(); },
                                                 m_services.openSettingsWindow);
        },
        this);
    outer->addWidget(m_statusBar);

    connect(&m_services.context, &ModelContext::saved, this, [this](const QStringList& classes) {
        for (const QString& name : classes) {
            if (name == QLatin1String("BookmarkItem") || name == QLatin1String("BookmarkFolder")
                || name == QLatin1String("RemoteConnection")) {
                refresh();
                return;
            }
        }
    });
    if (m_services.workspaces) {
        connect(m_services.workspaces, &WorkspaceStore::workspacesChanged, this,
                &MenuBarPopoverView::refresh);
        connect(m_services.workspaces, &WorkspaceStore::activeWorkspaceIDChanged, this,
                &MenuBarPopoverView::refresh);
    }
    connect(&m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("menuBar")))
            refresh();
    });
    refresh();
}

void MenuBarPopoverView::refresh()
{
    refreshColors();
    refreshGroups();
    refreshDeck();
    m_column->adjustSize();
    m_scroll->setFixedHeight(std::min(m_column->sizeHint().height(), maximumListHeight));
    adjustSize();
}

void MenuBarPopoverView::refreshColors()
{
    const MenuBarPopoverColors colors = MenuBarPopoverColors::read(m_services.defaults);
    QPalette palette = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    palette.setColor(QPalette::Window, colors.background.value_or(palette.color(QPalette::Window)));
    if (colors.foreground) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, *colors.foreground);
    }
    setPalette(palette);
    m_statusBar->setBackground(colors.statusBarBackground());
    m_rowContext->menuBackground = colors.background;
    m_rowContext->menuForeground = colors.foreground;
}

void MenuBarPopoverView::refreshGroups()
{
    const UserDefaults& defaults = m_services.defaults;
    const WorkspaceStore* store = m_services.workspaces;
    const bool showWorkspaces = UserSetting::flag(Setting::menuBarShowWorkspaces, defaults) && store
                                && !store->workspaces().isEmpty();
    m_workspacesGroup->setVisible(showWorkspaces);
    if (showWorkspaces) {
        m_workspacesGroup->setAlwaysExpanded(
            UserSetting::flag(Setting::menuBarWorkspacesAlwaysExpanded, defaults));
        m_workspacesGroup->setWorkspaces(store->workspaces(), store->activeWorkspaceID());
    }

    const QList<RemoteConnection*> connections = fetchAll<RemoteConnection>(m_services.context);
    const bool showRemote = UserSetting::flag(Setting::menuBarShowRemoteConnections, defaults)
                            && !connections.isEmpty();
    m_remoteGroup->setVisible(showRemote);
    if (showRemote) {
        m_remoteGroup->setAlwaysExpanded(
            UserSetting::flag(Setting::menuBarRemoteConnectionsAlwaysExpanded, defaults));
        m_remoteGroup->setConnections(connections);
    }
    m_groupsDivider->parentWidget()->setVisible(showWorkspaces || showRemote);
}

void MenuBarPopoverView::refreshDeck()
{
    qDeleteAll(m_deckRows);
    m_deckRows.clear();
    const QList<MenuBarDeckNode> nodes = MenuBarDeckNode::rootNodes(
        fetchAll<BookmarkItem>(m_services.context), fetchAll<BookmarkFolder>(m_services.context),
        activeWorkspaceID());
    m_emptyText->setVisible(nodes.isEmpty() && m_remoteGroup->isHidden());
    // Rows go after the empty text, before the closing stretch.
    int position = m_columnLayout->indexOf(m_emptyText) + 1;
    for (const MenuBarDeckNode& node : nodes) {
        auto* row = new MenuBarNodeRow(node, 0, m_rowContext, m_column);
        m_columnLayout->insertWidget(position++, row);
        m_deckRows.append(row);
    }
}

std::optional<QUuid> MenuBarPopoverView::activeWorkspaceID() const
{
    if (!m_services.workspaces)
        return std::nullopt;
    return m_services.workspaces->activeWorkspaceID();
}
