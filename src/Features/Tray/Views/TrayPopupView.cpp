#include "Features/Tray/Views/TrayPopupView.h"

#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/Tray/ViewModels/TrayPopupColors.h"
#include "Features/Tray/Views/TrayHandOver.h"
#include "Features/Tray/Views/TrayInstantListSource.h"
#include "Features/Tray/Views/TrayStatusBar.h"
#include "Features/Tray/Views/RemoteConnectionsMenuGroup.h"
#include "Features/Tray/Views/WorkspacesMenuGroup.h"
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

TrayPopupView::TrayPopupView(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_rowContext(std::make_shared<TrayNodeRow::Context>())
{
    setFixedWidth(fixedWidth);
    setAutoFillBackground(true);

    m_rowContext->onActivate = [this](const QUrl& url) {
        TrayHandOver::openFolder(url, [close = m_services.onCloseRequested] { close(); });
    };
    m_rowContext->instantListSource = TrayInstantListSource::shared().weakReference();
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
            TrayHandOver::switchWorkspace(id,
                                             [close = m_services.onCloseRequested] { close(); });
        },
        m_column);
    m_remoteGroup = new RemoteConnectionsMenuGroup(
        false,
        [this](const QUuid& id) {
            TrayHandOver::openRemoteConnection(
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

    m_statusBar = new TrayStatusBar(
        m_services.defaults,
        [this](const QUrl& url) {
            TrayHandOver::openFolder(url, [close = m_services.onCloseRequested] { close(); });
        },
        [this] {
            TrayHandOver::openTraySettings([close = m_services.onCloseRequested] { close(); },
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
                &TrayPopupView::refresh);
        connect(m_services.workspaces, &WorkspaceStore::activeWorkspaceIDChanged, this,
                &TrayPopupView::refresh);
    }
    connect(&m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("menuBar")))
            refresh();
    });
    refresh();
}

void TrayPopupView::refresh()
{
    refreshColors();
    refreshGroups();
    refreshDeck();
    m_column->adjustSize();
    m_scroll->setFixedHeight(std::min(m_column->sizeHint().height(), maximumListHeight));
    adjustSize();
}

void TrayPopupView::refreshColors()
{
    const TrayPopupColors colors = TrayPopupColors::read(m_services.defaults);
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

void TrayPopupView::refreshGroups()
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

void TrayPopupView::refreshDeck()
{
    qDeleteAll(m_deckRows);
    m_deckRows.clear();
    const QList<TrayDeckNode> nodes = TrayDeckNode::rootNodes(
        fetchAll<BookmarkItem>(m_services.context), fetchAll<BookmarkFolder>(m_services.context),
        activeWorkspaceID());
    m_emptyText->setVisible(nodes.isEmpty() && m_remoteGroup->isHidden());
    // Rows go after the empty text, before the closing stretch.
    int position = m_columnLayout->indexOf(m_emptyText) + 1;
    for (const TrayDeckNode& node : nodes) {
        auto* row = new TrayNodeRow(node, 0, m_rowContext, m_column);
        m_columnLayout->insertWidget(position++, row);
        m_deckRows.append(row);
    }
}

std::optional<QUuid> TrayPopupView::activeWorkspaceID() const
{
    if (!m_services.workspaces)
        return std::nullopt;
    return m_services.workspaces->activeWorkspaceID();
}
