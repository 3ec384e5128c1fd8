#include "Features/RightSidebar/Views/RightSidebarView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/History/Views/RightSidebarHistoryView.h"
#include "Features/RightSidebar/Views/RightSidebarAppearance.h"
#include "Features/Transfers/Views/TransferQueueBadge.h"
#include "Features/Transfers/Views/TransferQueueSection.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString selectedTabKey = Setting::rightSidebarSelectedTab.key;
const QStringList tabKeys{QStringLiteral("info"), QStringLiteral("history"),
                          QStringLiteral("queue")};

FileListViewModel* activeModel(const NavigationCoordinator& coordinator)
{
    const TabStatePtr tab = coordinator.activeTab(coordinator.activePanel());
    return tab ? qobject_cast<FileListViewModel*>(tab->viewModel()) : nullptr;
}

} // namespace

RightSidebarView::RightSidebarView(Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 6, 14, 6);
    barLayout->setSpacing(4);
    barLayout->addWidget(
        tabButton(tabKeys[0], QStringLiteral("info.circle"), "right_sidebar.tab.info"));
    barLayout->addWidget(tabButton(tabKeys[1], QStringLiteral("clock.arrow.circlepath"),
                                   "right_sidebar.tab.history"));
    QToolButton* queue =
        tabButton(tabKeys[2], QStringLiteral("arrow.left.arrow.right"), "right_sidebar.tab.queue");
    barLayout->addWidget(queue);
    barLayout->addStretch(1);
    m_badge = new TransferQueueBadge(queue);
    layout->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    layout->addWidget(line);

    m_pages = new QStackedWidget(this);
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_info = new QLabel(scroll);
    m_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::PlainText);
    m_info->setContentsMargins(14, 10, 14, 10);
    scroll->setWidget(m_info);
    m_pages->addWidget(scroll);
    m_pages->addWidget(new RightSidebarHistoryView(environment.footprints, m_pages));
    m_pages->addWidget(new TransferQueueSection(&environment.transferCenter, m_pages));
    layout->addWidget(m_pages, 1);

    connect(&environment.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == selectedTabKey)
            showSelectedTab();
        if (RightSidebarAppearance::affects(key))
            RightSidebarAppearance::apply(*this, m_environment.defaults);
    });
    RightSidebarAppearance::apply(*this, environment.defaults);
    NavigationCoordinator& coordinator = environment.coordinator;
    // The selection of whichever model is active now; the link moves with the active tab.
    const auto followModel = [this] {
        disconnect(m_selectionLink);
        if (FileListViewModel* model = activeModel(m_environment.coordinator))
            m_selectionLink = connect(model, &FileListViewModel::selectedItemIDsChanged, this,
                                      &RightSidebarView::refreshInfo);
        refreshInfo();
    };
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this, followModel);
    connect(&coordinator, &NavigationCoordinator::autosaveSignatureChanged, this, followModel);
    connect(&environment.transferCenter, &TransferCenter::jobsChanged, this,
            &RightSidebarView::updateBadge);
    followModel();
    showSelectedTab();
    updateBadge();
}

QToolButton* RightSidebarView::tabButton(const QString& key, const QString& symbol,
                                         const char* labelKey)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setFixedSize(30, 24);
    button->setToolTip(L10n::text(QString::fromLatin1(labelKey)));
    button->setAccessibleName(button->toolTip());
    button->setProperty("tabKey", key);
    connect(button, &QToolButton::clicked, this,
            [this, key] { m_environment.defaults.set(selectedTabKey, key); });
    m_buttons << button;
    return button;
}

QString RightSidebarView::selectedTab() const
{
    return UserSetting::text(Setting::rightSidebarSelectedTab, m_environment.defaults);
}

void RightSidebarView::showSelectedTab()
{
    const QString tab = selectedTab();
    // Any value but history and queue shows the info content; only a known key lights a button.
    m_pages->setCurrentIndex(tab == tabKeys[1] ? 1 : tab == tabKeys[2] ? 2 : 0);
    for (QToolButton* button : m_buttons)
        button->setChecked(button->property("tabKey").toString() == tab);
}

void RightSidebarView::refreshInfo()
{
    const FileListViewModel* model = activeModel(m_environment.coordinator);
    QList<FileItem> selected;
    if (model) {
        for (const FileItem& item : model->displayItems()) {
            if (model->selectedItemIDs().contains(item.url))
                selected << item;
        }
    }
    if (selected.isEmpty()) {
        m_info->setText(L10n::text("right_sidebar.info.no_selection"));
    } else if (selected.size() == 1) {
        const FileItem& item = selected.first();
        m_info->setText(item.name + u'\n' + FileTableCellText::kind(item) + u'\n'
                        + FileTableCellText::size(item) + u'\n'
                        + (item.modificationDate ? FileTableCellText::date(*item.modificationDate)
                                                 : FileTableCellText::missing()));
    } else {
        qint64 bytes = 0;
        for (const FileItem& item : selected)
            bytes += item.isDirectory ? 0 : item.size.value_or(0);
        m_info->setText(L10n::format(QStringLiteral("right_sidebar.info.items %lld"),
                                     {QString::number(selected.size())})
                        + u'\n' + FileTableCellText::byteCount(bytes));
    }
}

QString RightSidebarView::infoText() const
{
    return m_info->text();
}

void RightSidebarView::updateBadge()
{
    const qsizetype jobs = m_environment.transferCenter.jobs().size();
    m_badge->setVisible(jobs > 0);
    m_badge->setText(QString::number(jobs));
    m_badge->adjustSize();
    if (auto* queue = qobject_cast<QWidget*>(m_badge->parent()))
        m_badge->move(queue->width() - m_badge->width() + 2, -2);
}
