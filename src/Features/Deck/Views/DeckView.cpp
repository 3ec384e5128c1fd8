#include "Features/Deck/Views/DeckView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DeckDropActions.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/BookmarkChip.h"
#include "Features/Deck/Views/DeckChipStyle.h"
#include "Features/Deck/Views/DeckDropSeparator.h"
#include "Features/Deck/Views/RecentFoldersChip.h"
#include "Features/Deck/Views/RemoteConnectionsChip.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

bool isDeckClass(const QString& name)
{
    return name == QStringLiteral("BookmarkItem") || name == QStringLiteral("BookmarkFolder");
}

} // namespace

DeckView::DeckView(DeckViewServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_layout(new QHBoxLayout(this))
    , m_scroll(new QScrollArea(this))
    , m_nodeRow(new QWidget)
    , m_nodeLayout(new QHBoxLayout(m_nodeRow))
    , m_addButton(new QToolButton(this))
{
    m_locatePicker = [this](const QString& message) -> std::optional<QUrl> {
        FileChooserRequest request;
        request.pick = FileChooserRequest::Pick::fileOrFolder;
        request.title = message;
        return FileChooser::chooseOne(this, request);
    };
    // The picker opens at the folder the active panel shows.
    m_services.model.setAddPanel([this](const QString& message) -> std::optional<QList<QUrl>> {
        FileChooserRequest request;
        request.pick = FileChooserRequest::Pick::fileOrFolder;
        request.several = true;
        request.title = message;
        request.startFolder = m_services.model.coordinator().activeURL();
        QList<QUrl> chosen = FileChooser::shared().choose(this, request);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    });
    setAcceptDrops(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_scroll->setWidget(m_nodeRow);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_nodeRow->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_nodeLayout->setSpacing(0);

    m_addButton->setAutoRaise(true);
    m_addButton->setIcon(SymbolIcon::icon(QStringLiteral("plus")));
    m_addButton->setIconSize(QSize(11, 11));
    m_addButton->setToolTip(L10n::text("tessaplume.add.help"));
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    buildAddMenu();

    rebuildFixedChips();
    m_layout->addWidget(m_scroll, 1);
    m_layout->addWidget(m_addButton);
    m_layout->addSpacing(8);
    applyHeight();
    rebuildNodes();

    connect(&m_services.context, &ModelContext::saved, this, [this](const QStringList& classes) {
        if (std::any_of(classes.cbegin(), classes.cend(), isDeckClass))
            scheduleNodeRebuild();
        if (classes.contains(QStringLiteral("RemoteConnection")))
            rebuildFixedChips();
    });
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeBookmarksDidChange, this,
        [this](const Notification&) { scheduleNodeRebuild(); });
    connect(&m_services.workspaces, &WorkspaceStore::activeWorkspaceIDChanged, this,
            &DeckView::scheduleNodeRebuild);
    connect(&m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == showHomeKey || key == showFavoritesKey || key == showRemoteConnectionsKey
            || key == showRecentFoldersKey) {
            rebuildFixedChips();
            scheduleNodeRebuild();
        } else if (key == DeckChipStyle::fontSizeKey || key == DeckChipStyle::verticalPaddingKey
                   || key == DeckChipStyle::verticalMarginKey || key == DeckChipStyle::foregroundKey
                   || key == DeckChipStyle::backgroundKey || key == Setting::appFontFamily.key) {
            applyHeight();
            scheduleNodeRebuild();
        }
    });
    connect(&m_services.model, &DeckViewModel::reselectingItemChanged, this,
            &DeckView::showReselectPrompt);
    connect(&m_services.model, &DeckViewModel::errorMessageChanged, this,
            &DeckView::showErrorAlert);
}

DeckView::~DeckView()
{
    if (m_alert)
        m_alert->deleteLater();
}

void DeckView::setLocatePicker(std::function<std::optional<QUrl>(const QString&)> picker)
{
    m_locatePicker = std::move(picker);
}

void DeckView::applyHeight()
{
    setFixedHeight(qRound(DeckChipStyle::bandHeight(m_services.defaults)));
}

void DeckView::rebuildFixedChips()
{
    for (QWidget** chip : {reinterpret_cast<QWidget**>(&m_homeChip), &m_favoritesChip,
                           &m_remoteChip, &m_recentChip}) {
        if (*chip) {
            (*chip)->deleteLater();
            *chip = nullptr;
        }
    }
    const UserDefaults& defaults = m_services.defaults;
    int position = 0;
    if (UserSetting::flag(Setting::tessaplumeShowHome, defaults)) {
        m_homeChip = new QToolButton(this);
        m_homeChip->setAutoRaise(true);
        m_homeChip->setIcon(SymbolIcon::icon(QStringLiteral("house")));
        m_homeChip->setIconSize(QSize(15, 15));
        m_homeChip->setToolTip(L10n::text("tessaplume.home.help"));
        m_homeChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        m_homeChip->setContentsMargins(15, 0, 0, 0);
        connect(m_homeChip, &QToolButton::clicked, this, [this] {
            m_services.model.coordinator().navigate(QUrl::fromLocalFile(AppFolders::realHome()));
        });
        m_layout->insertWidget(position++, m_homeChip);
    }
    if (UserSetting::flag(Setting::tessaplumeShowFavorites, defaults)) {
        m_favoritesChip =
            new FavoritesChip(m_services.context, m_services.model.coordinator(), this);
        m_layout->insertWidget(position++, m_favoritesChip);
    }
    if (UserSetting::flag(Setting::tessaplumeShowRemoteConnections, defaults)) {
        QList<RemoteConnection*> connections;
        try {
            connections = m_services.context.fetch<RemoteConnection>();
        } catch (const AppError&) {
        }
        if (!connections.isEmpty()) {
            m_remoteChip = new RemoteConnectionsChip(connections, this);
            m_layout->insertWidget(position++, m_remoteChip);
        }
    }
    if (UserSetting::flag(Setting::tessaplumeShowRecentFolders, defaults)) {
        m_recentChip =
            new RecentFoldersChip(m_services.recentFolders, m_services.model.coordinator(), this);
        m_layout->insertWidget(position++, m_recentChip);
    }
}

QList<BookmarkNode> DeckView::topLevelNodes() const
{
    const QUuid active = m_services.workspaces.activeWorkspaceID();
    QList<BookmarkNode> nodes;
    try {
        for (BookmarkFolder* folder : m_services.context.fetch<BookmarkFolder>()) {
            if (!folder->parentFolder()
                && (!folder->workspaceID() || *folder->workspaceID() == active))
                nodes.append(BookmarkNode::folder(folder));
        }
        for (BookmarkItem* item : m_services.context.fetch<BookmarkItem>()) {
            if (!item->folder() && !item->isSeparator())
                nodes.append(BookmarkNode::item(item));
        }
    } catch (const AppError&) {
        return {};
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const BookmarkNode& a, const BookmarkNode& b) {
        return a.sortOrder() < b.sortOrder();
    });
    return nodes;
}

void DeckView::scheduleNodeRebuild()
{
    // Changes come in bursts (a drop moves several nodes) and from inside a chip's own handler;
    // one rebuild on the next turn covers them all without deleting a running chip.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuildNodes();
    });
}

void DeckView::rebuildNodes()
{
    // A chip whose node is still shown stays, with the open popover of its group: every save
    // rebuilds the row, and a popover that went with its chip would close under the user.
    QHash<QUuid, BookmarkChip*> kept;
    while (QLayoutItem* item = m_nodeLayout->takeAt(0)) {
        if (auto* chip = qobject_cast<BookmarkChip*>(item->widget())) {
            kept.insert(chip->nodeID(), chip);
        } else if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_emptyHint = nullptr;
    const bool anyFixedChip = m_homeChip || m_favoritesChip || m_remoteChip || m_recentChip;
    m_nodeLayout->setContentsMargins(anyFixedChip ? 0 : 4, 0, 8, 0);
    const int margin =
        qRound(UserSetting::number(Setting::tessaplumeVerticalMargin, m_services.defaults));
    const QList<BookmarkNode> nodes = topLevelNodes();
    if (nodes.isEmpty() && !m_favoritesChip && !m_remoteChip) {
        m_emptyHint = new QLabel(L10n::text("tessaplume.empty_hint"), m_nodeRow);
        m_emptyHint->setTextFormat(Qt::PlainText);
        m_emptyHint->setContentsMargins(8, 0, 8, 0);
        m_emptyHint->setForegroundRole(QPalette::PlaceholderText);
        QFont caption = m_emptyHint->font();
        caption.setPointSizeF(caption.pointSizeF() - 1);
        m_emptyHint->setFont(caption);
        m_nodeLayout->addWidget(m_emptyHint);
    } else {
        for (qsizetype index = 0; index < nodes.size(); ++index) {
            m_nodeLayout->addWidget(new DeckDropSeparator(index, m_services.model, m_nodeRow));
            BookmarkChip* chip = kept.take(nodes[index].id());
            if (chip)
                chip->refresh(nodes[index]);
            else
                chip = new BookmarkChip(nodes[index], 0, m_services.model, m_services.defaults,
                                        m_nodeRow);
            chip->setContentsMargins(0, margin, 0, margin);
            m_nodeLayout->addWidget(chip, 0, Qt::AlignVCenter);
        }
        m_nodeLayout->addWidget(new DeckDropSeparator(nodes.size(), m_services.model, m_nodeRow));
    }
    m_nodeLayout->addStretch(1);
    // The group whose popover is open may have left the row (removed, moved into another group,
    // bound to another workspace): its popover went with its chip, and the next click on any
    // group must open, not close, a popover.
    const std::optional<QUuid> open = m_services.model.hoveredFolderID();
    if (open && kept.contains(*open))
        m_services.model.setHoveredFolderID(std::nullopt);
    for (BookmarkChip* chip : std::as_const(kept)) {
        chip->hide();
        chip->deleteLater();
    }
}

QList<BookmarkChip*> DeckView::chips() const
{
    QList<BookmarkChip*> result;
    for (int index = 0; index < m_nodeLayout->count(); ++index) {
        if (auto* chip = qobject_cast<BookmarkChip*>(m_nodeLayout->itemAt(index)->widget()))
            result.append(chip);
    }
    return result;
}

QList<DeckDropSeparator*> DeckView::separators() const
{
    QList<DeckDropSeparator*> result;
    for (int index = 0; index < m_nodeLayout->count(); ++index) {
        if (auto* gap = qobject_cast<DeckDropSeparator*>(m_nodeLayout->itemAt(index)->widget()))
            result.append(gap);
    }
    return result;
}

bool DeckView::showsEmptyHint() const
{
    return m_emptyHint != nullptr;
}

int DeckView::nodeRowLeadingPadding() const
{
    return m_nodeLayout->contentsMargins().left();
}

void DeckView::buildAddMenu()
{
    auto* menu = new QMenu(m_addButton);
    DeckViewModel& model = m_services.model;
    WorkspaceStore& workspaces = m_services.workspaces;
    menu->addAction(L10n::text("tessaplume.add.open_panel"),
                    [&model] { model.showAddPanel(nullptr); });
    menu->addAction(L10n::text("tessaplume.add.current_folder"),
                    [&model] { model.addURL(model.coordinator().activeURL(), nullptr); });
    menu->addSeparator();
    menu->addAction(L10n::text("tessaplume.add.new_folder_group"), [&model] {
        model.addFolderGroup(L10n::text("tessaplume.new_folder_default_name"), nullptr,
                             std::nullopt);
    });
    menu->addAction(L10n::text("tessaplume.add.workspace_folder_group"), [&model, &workspaces] {
        model.addFolderGroup(L10n::text("tessaplume.new_folder_default_name"), nullptr,
                             workspaces.activeWorkspaceID());
    });
    m_addButton->setMenu(menu);
}

void DeckView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = DeckDropActions::action(*event);
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void DeckView::dropEvent(QDropEvent* event)
{
    const Qt::DropAction action = DeckDropActions::action(*event);
    const auto urls = DeckDropActions::dropped(*event);
    if (urls.isEmpty())
        return event->ignore();
    event->setDropAction(action);
    event->accept();
    DeckDropActions::dropOnBar(m_services.model, urls);
}

void DeckView::showReselectPrompt()
{
    BookmarkItem* item = m_services.model.reselectingItem();
    if (!item) {
        if (m_alert && m_alert->property("reselect").toBool())
            m_alert->close();
        return;
    }
    if (m_alert)
        m_alert->close();
    auto* alert = new QMessageBox(
        QMessageBox::Warning, L10n::text("tessaplume.reselect.title"),
        L10n::format(QStringLiteral("tessaplume.reselect.message %@"), {item->name()}),
        QMessageBox::NoButton, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setProperty("reselect", true);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* locate =
        alert->addButton(L10n::text("tessaplume.reselect.locate"), QMessageBox::AcceptRole);
    QPushButton* remove =
        alert->addButton(L10n::text("tessaplume.reselect.remove"), QMessageBox::DestructiveRole);
    alert->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    QPointer<BookmarkItem> target = item;
    connect(alert, &QMessageBox::finished, this, [this, alert, locate, remove, target] {
        m_alert = nullptr;
        QAbstractButton* clicked = alert->clickedButton();
        if (target && clicked == locate) {
            relocate(*target);
        } else if (target && clicked == remove) {
            m_services.model.remove(BookmarkNode::item(target));
        }
        m_services.model.setReselectingItem(nullptr);
        // An error reported meanwhile waited for this prompt to close.
        QTimer::singleShot(0, this, &DeckView::showErrorAlert);
    });
    m_alert = alert;
    alert->open();
}

void DeckView::relocate(BookmarkItem& item)
{
    QPointer<BookmarkItem> target = &item;
    const std::optional<QUrl> url = m_locatePicker(L10n::text("tessaplume.reselect.panel_message"));
    if (url && target)
        m_services.model.relocate(*target, *url);
}

void DeckView::showErrorAlert()
{
    const std::optional<QString> message = m_services.model.errorMessage();
    if (!message) {
        if (m_alert && !m_alert->property("reselect").toBool())
            m_alert->close();
        return;
    }
    if (m_alert)
        return; // one alert at a time; the message shows once the current one closes
    auto* alert = new QMessageBox(QMessageBox::Critical, L10n::text("common.error"), *message,
                                  QMessageBox::NoButton, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(L10n::text("common.ok"), QMessageBox::RejectRole);
    connect(alert, &QMessageBox::finished, this, [this] {
        m_alert = nullptr;
        m_services.model.setErrorMessage(std::nullopt);
    });
    m_alert = alert;
    alert->open();
}
