#include "Features/FileList/Views/ActiveTabView.h"

#include "Common/UI/BackgroundColorSetting.h"
#include "Common/UI/ColorHex.h"
#include "Common/UI/DialogFocusReturn.h"
#include "Common/UI/MainWindowBands.h"
#include "Common/UI/PathBarChipColors.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/FileOperationListeners.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/FileList/Views/PanelEventListeners.h"
#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Features/IconGrid/Views/IconFileView.h"
#include "Features/IconGrid/Views/IconSizeSlider.h"
#include "Features/ImageConversion/Views/ImageConvertSheet.h"
#include "Features/PanelMenu/Views/ApplicationChooserDialog.h"
#include "Features/PathBar/Views/GoToFolderSheet.h"
#include "Features/PathBar/Views/PathBarView.h"
#include "Features/RemoteBrowser/ViewModels/RemoteClipboardPaste.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Search/ViewModels/SearchPathBarURL.h"
#include "Features/Search/ViewModels/SmartFolderPanelActions.h"
#include "Features/Search/Views/SearchRowsView.h"
#include "Features/Uninstaller/ViewModels/ApplicationDeleterViewModel.h"
#include "Features/Uninstaller/ViewModels/PanelRevealingRemover.h"
#include "Features/Uninstaller/Views/ApplicationDeleterSheet.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Persistence/ViewPreferenceRepository.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

ActiveTabView::ActiveTabView(PanelID panel, TabStatePtr tab, Environment environment,
                             QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_tab(std::move(tab))
    , m_environment(environment)
{
    FileListViewModel& model = *this->model();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    NavigationCoordinator& coordinator = m_environment.coordinator;
    QPointer<FileListViewModel> weakModel = &model;
    m_pathBar = new PathBarView(
        {[this, &coordinator] {
             coordinator.setActivePanel(m_panel);
             coordinator.goUp(m_panel);
         },
         [this, &coordinator](const QUrl& url) {
             coordinator.navigate(url, m_panel);
             coordinator.setActivePanel(m_panel);
         },
         [this, &coordinator](const QUrl& url) {
             coordinator.springOpen(url, m_panel);
             coordinator.setActivePanel(m_panel);
         },
         [this, weakModel, &coordinator](const QList<QUrl>& urls, const QUrl& folder,
                                         FileDropAction action) {
             if (weakModel)
                 weakModel->acceptDrop(urls, folder, action);
             coordinator.setActivePanel(m_panel);
         },
         [weakModel](const QString& message) {
             if (weakModel)
                 weakModel->setErrorMessage(message);
         }},
        m_environment.defaults, this);
    m_separator = separatorLine(this);
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    if (m_environment.modelContext) {
        m_smartFolders = new SmartFolderPanelActions(
            model, *m_environment.modelContext,
            [this, &coordinator](const QUrl& folder) { coordinator.navigate(folder, m_panel); },
            this);
        m_searchRows = new SearchRowsView(model, *m_smartFolders, this);
    }
    placePathBar();

    // The tab's model for as long as this view shows it.
    model.setFootprints(m_environment.footprints);
    if (m_environment.modelContext) {
        m_preferences = std::make_unique<ViewPreferenceRepository>(*m_environment.modelContext);
        model.setPreferenceRepository(m_preferences.get());
    }
    // The model keeps these after this view is gone (a hidden tab still reloads), so they hold
    // the panel and a guarded coordinator, never the view.
    const QPointer<NavigationCoordinator> navigation = &coordinator;
    model.setOnDirectoryVanished([navigation, panel = m_panel](const QUrl& folder) {
        if (navigation)
            navigation->navigate(folder, panel);
    });
    // A paste of remote entries downloads exactly the copied entries, or shows why it cannot.
    model.setOnRemotePasteRequested(
        [weakModel, navigation](const FileListViewModel::RemotePasteItem& item,
                                const QUrl& folder) {
            if (!navigation)
                return;
            const auto failure = RemoteClipboardPaste::downloadInto(
                {item.connectionID, item.remotePaths, item.names}, folder, *navigation);
            if (failure && weakModel)
                weakModel->setErrorMessage(*failure);
        });
    auto* listeners = new FileOperationListeners(&model, &coordinator, m_panel, this);
    // In the column browser the commands act on what the user sees: the focused column.
    listeners->setCommandTarget(
        [this]() -> FileListViewModel* { return m_columns ? m_columns->commandModel() : nullptr; });
    new PanelEventListeners(this, m_panel, m_tab, model, coordinator, m_environment.defaults,
                            {[this] { showGoToFolder(); },
                             [this](const QUuid& id) {
                                 if (m_smartFolders)
                                     m_smartFolders->load(id);
                             }});

    connect(m_tab.get(), &TabState::historyChanged, this, &ActiveTabView::followHistory);
    // During a whole-computer search the path bar shows the selected result's folder.
    for (auto changed :
         {&FileListViewModel::selectedItemIDsChanged, &FileListViewModel::displayItemsChanged})
        connect(&model, changed, this, &ActiveTabView::updatePathBarURL);
    connect(&model.search(), &PanelSearchState::scopeChanged, this,
            &ActiveTabView::updatePathBarURL);
    connect(&model.search(), &PanelSearchState::isActiveChanged, this, [this] {
        updatePathBarURL();
        placePathBar();
    });
    connect(&model, &FileListViewModel::currentURLChanged, this, [this] {
        updatePathBarURL();
        if (m_columns)
            m_columns->setRootURL(this->model()->currentURL());
    });
    connect(m_tab.get(), &TabState::viewModeChanged, this, &ActiveTabView::showPresentation);
    connect(&model.search(), &PanelSearchState::isActiveChanged, this,
            &ActiveTabView::showPresentation);
    connect(m_tab.get(), &TabState::iconSizeChanged, this, [this] {
        if (m_icons)
            m_icons->setIconSize(m_tab->iconSize());
        if (m_slider)
            m_slider->setValue(m_tab->iconSize());
    });
    connect(&model, &FileListViewModel::errorMessageChanged, this, &ActiveTabView::showError);
    presentRequests(model);
    connect(&m_environment.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key.startsWith(QStringLiteral("pathBar"))
            || key == Setting::filePanelBackgroundColor.key
            || key == Setting::tessaplumeBackgroundColor.key)
            placePathBar();
    });
    updatePathBarURL();
    followHistory();
    applyPreference();
    showPresentation();
}

ActiveTabView::~ActiveTabView()
{
    clearPresentation();
    if (FileListViewModel* model = this->model()) {
        model->stopMonitoring();
        if (model->preferenceRepository() == m_preferences.get())
            model->setPreferenceRepository(nullptr);
    }
}

QWidget* ActiveTabView::keyboardTarget() const
{
    if (m_list)
        return m_list->table();
    if (m_icons)
        return m_icons->grid();
    return m_columns ? m_columns->keyboardPane() : nullptr;
}

void ActiveTabView::returnFocusAfter(QDialog& dialog)
{
    DialogFocusReturn::install(dialog, [this] { return keyboardTarget(); });
}

FileListViewModel* ActiveTabView::model() const
{
    return qobject_cast<FileListViewModel*>(m_tab->viewModel());
}

void ActiveTabView::placePathBar()
{
    const UserDefaults& defaults = m_environment.defaults;
    const bool atBottom =
        UserSetting::text(Setting::pathBarPosition, defaults) == QStringLiteral("bottom");
    m_layout->removeWidget(m_pathBar);
    m_layout->removeWidget(m_separator);
    m_layout->removeWidget(m_content);
    // The search rows show themselves while a search is open; at the top they take the path
    // bar's place, at the bottom the path bar stays.
    if (m_searchRows) {
        m_layout->removeWidget(m_searchRows);
        m_layout->addWidget(m_searchRows);
    }
    const bool searching = model()->search().isActive() && m_searchRows;
    m_pathBar->setVisible(atBottom || !searching);
    m_separator->setVisible(atBottom || !searching);
    // A margin, not a spacer item: this runs on every relayout and must not add up.
    m_layout->setContentsMargins(0, 0, 0, atBottom ? 2 : 0);
    if (atBottom) {
        m_layout->addWidget(m_content, 1);
        m_layout->addWidget(m_separator);
        m_layout->addWidget(m_pathBar);
    } else {
        m_layout->addWidget(m_pathBar);
        m_layout->addWidget(m_separator);
        m_layout->addWidget(m_content, 1);
    }
    // The chips, their text and the row behind them.
    const PathBarChipColors chips = PathBarChipColors::from(defaults, palette());
    m_pathBar->setColors(chips.background, chips.foreground);
    const QString fillRaw = MainWindowBands::effectivePathBarFillRaw(defaults);
    m_pathBar->setAutoFillBackground(fillRaw != QStringLiteral("system"));
    if (fillRaw != QStringLiteral("system")) {
        QPalette fill = m_pathBar->palette();
        fill.setColor(QPalette::Window, BackgroundColorSetting::resolveColor(fillRaw));
        m_pathBar->setPalette(fill);
    }
}

FileListViewMode ActiveTabView::effectiveViewMode() const
{
    const FileListViewMode mode = m_tab->viewMode();
    if (mode == FileListViewMode::gallery)
        return FileListViewMode::list;
    if (mode == FileListViewMode::column && model()->search().isActive())
        return FileListViewMode::list;
    return mode;
}

void ActiveTabView::clearPresentation()
{
    if (m_columns) {
        m_tab->setShownFolder(std::nullopt);
        // Leaving the column browser drops its selection from the tab's model.
        FileListViewModel* model = this->model();
        model->setIsColumnSelectionActive(false);
        model->setColumnSelectedItem(std::nullopt);
    }
    for (QWidget* shown : std::initializer_list<QWidget*>{m_list, m_icons, m_slider, m_columns}) {
        if (shown) {
            m_contentLayout->removeWidget(shown);
            shown->hide();
            shown->deleteLater();
        }
    }
    m_list = nullptr;
    m_icons = nullptr;
    m_slider = nullptr;
    m_columns = nullptr;
}

void ActiveTabView::showPresentation()
{
    const FileListViewMode mode = effectiveViewMode();
    if (m_shownMode == mode)
        return;
    clearPresentation();
    m_shownMode = mode;
    FileListViewModel& model = *this->model();
    NavigationCoordinator& coordinator = m_environment.coordinator;
    UserDefaults& defaults = m_environment.defaults;
    switch (mode) {
    case FileListViewMode::icon: {
        m_icons =
            new IconFileView(model, m_panel, coordinator, defaults, m_tab->iconSize(), m_content);
        QPointer<FileListViewModel> weakModel = &model;
        m_slider = new IconSizeSlider(
            m_tab->iconSize(),
            [this](double size) {
                if (m_tab->iconSize() != size)
                    m_tab->setIconSize(size);
            },
            [this, weakModel] {
                // Stored once per gesture, for the folder shown.
                if (weakModel && weakModel->preferenceRepository())
                    weakModel->preferenceRepository()->set(m_tab->iconSize(),
                                                           weakModel->currentURL());
            },
            m_content);
        m_contentLayout->addWidget(m_icons, 1);
        m_contentLayout->addWidget(m_slider);
        break;
    }
    case FileListViewMode::column:
        m_columns = new ColumnFileView(
            model.currentURL(), m_panel, coordinator, defaults,
            [this](const QUrl& url) { openFromColumns(url); },
            [this](const std::optional<FileItem>& item) {
                this->model()->setColumnSelectedItem(item);
                if (item && m_environment.coordinator.activePanel() != m_panel)
                    m_environment.coordinator.setActivePanel(m_panel);
            },
            m_content);
        m_columns->setOnError([this](const QString& message) {
            this->model()->setErrorMessage(message);
        });
        // The columns' commands act on the columns' own models: their confirmations and sheets
        // are this view's to show, as the tab model's are.
        m_columns->setOnPaneModel([this](FileListViewModel& column) { presentRequests(column); });
        // The path bar and the titles name the column the user works in, not only the root.
        connect(m_columns, &ColumnFileView::shownFolderChanged, this, [this](const QUrl& folder) {
            m_tab->setShownFolder(folder);
            updatePathBarURL();
        });
        model.setIsColumnSelectionActive(true);
        m_contentLayout->addWidget(m_columns, 1);
        break;
    case FileListViewMode::list:
    case FileListViewMode::gallery:
        m_list = new ListFileView(model, m_panel, coordinator, defaults, m_content);
        m_contentLayout->addWidget(m_list, 1);
        break;
    }
    updatePathBarURL();
}

void ActiveTabView::openFromColumns(const QUrl& url)
{
    // The column's own listing knows the item; the tab's model opens it as every view does (a
    // folder is entered and ends a search, an archive expands, a file goes to its application).
    for (int index = 0; m_columns && m_columns->pane(index); ++index) {
        const std::optional<FileItem> item =
            m_columns->pane(index)->controller().model().item(url);
        if (item) {
            model()->open(*item, m_environment.coordinator, m_panel);
            return;
        }
    }
}

void ActiveTabView::presentRequests(FileListViewModel& model)
{
    FileListViewModel* source = &model;
    connect(source, &FileListViewModel::pendingDeleteImmediatelyChanged, this,
            [this, source] { confirmDelete(source); });
    connect(source, &FileListViewModel::pendingMoveConfirmationChanged, this,
            [this, source] { confirmMove(source); });
    connect(source, &FileListViewModel::pendingImageConvertChanged, this,
            [this, source] { showImageConvert(source); });
    connect(source, &FileListViewModel::pendingAppDeleteChanged, this,
            [this, source] { showAppDelete(source); });
    connect(source, &FileListViewModel::pendingLaunchChanged, this,
            [this, source] { confirmLaunch(source); });
    connect(source, &FileListViewModel::pendingNoApplicationChanged, this,
            [this, source] { offerOpenWith(source); });
    connect(source, &FileListViewModel::pendingDenseExpansionChanged, this,
            [this, source] { confirmDenseExpansion(source); });
}

void ActiveTabView::updatePathBarURL()
{
    if (m_columns && m_tab->shownFolder()) {
        m_pathBar->setUrl(*m_tab->shownFolder());
        return;
    }
    m_pathBar->setUrl(SearchPathBarURL::effective(*model()));
}

void ActiveTabView::followHistory()
{
    FileListViewModel* model = this->model();
    const QUrl shown = m_tab->history().current;
    // Leaving the folder ends its search, except for the navigation a saved search makes.
    if (model->currentURL() != shown && !model->isLoadingSmartFolder()
        && model->search().isActive())
        model->search().close();
    if (model->currentURL() != shown) {
        model->setCurrentURL(shown);
        applyPreference();
    }
    model->reload();
    if (isVisible())
        model->scheduleMonitoringStart();
}

void ActiveTabView::applyPreference()
{
    const auto stored = model()->loadPreference();
    if (!stored)
        return;
    if (m_tab->viewMode() != stored->first)
        m_tab->setViewMode(stored->first);
    if (m_tab->iconSize() != stored->second)
        m_tab->setIconSize(stored->second);
}

void ActiveTabView::showEvent(QShowEvent*)
{
    model()->scheduleMonitoringStart();
}

void ActiveTabView::hideEvent(QHideEvent*)
{
    model()->stopMonitoring();
}

void ActiveTabView::showError()
{
    QPointer<FileListViewModel> model = this->model();
    if (!model || !model->errorMessage())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessaplume"),
                                *model->errorMessage(), QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->addButton(L10n::text("common.ok"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [model] {
        if (model)
            model->confirmErrorMessage();
    });
    returnFocusAfter(*box);
    box->open();
}

void ActiveTabView::confirmDelete(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    if (!model || !model->pendingDeleteImmediately())
        return;
    const QList<QUrl> urls = *model->pendingDeleteImmediately();
    if (urls.isEmpty())
        return;
    // Names what goes for good, so a stray key press cannot pass unnoticed.
    const QString first = FileNameBytes::displayedName(urls.first());
    const QString message =
        urls.size() == 1
            ? L10n::format(QStringLiteral("filelist.delete_immediately.message.single %@"),
                           {first})
            : L10n::format(QStringLiteral("filelist.delete_immediately.message.multiple %lld %@"),
                           {L10n::count(urls.size()), first});
    auto* box = new QMessageBox(QMessageBox::Warning,
                                L10n::text("filelist.delete_immediately.title"), message,
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    QPushButton* confirm = box->addButton(L10n::text("filelist.delete_immediately.confirm"),
                                          QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    // Return keeps the items; only a deliberate click deletes.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setObjectName(QStringLiteral("deleteImmediatelyConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [model, box, confirm, urls] {
        if (!model)
            return;
        if (box->clickedButton() == confirm)
            model->performImmediateDelete(urls);
        else
            model->setPendingDeleteImmediately(std::nullopt);
    });
    returnFocusAfter(*box);
    box->open();
}

void ActiveTabView::confirmMove(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    if (!model || !model->pendingMoveConfirmation())
        return;
    const FileListViewModel::MoveConfirmation pending = *model->pendingMoveConfirmation();
    const QString destination = FileNameBytes::displayedName(pending.destination);
    const QString title =
        pending.urls.size() == 1
            ? L10n::format(QStringLiteral("drop.move.title.single %@ %@"),
                           {FileNameBytes::displayedName(pending.urls.first()), destination})
            : L10n::format(QStringLiteral("drop.move.title.multiple %lld %@"),
                           {L10n::count(pending.urls.size()), destination});
    auto* box = new QMessageBox(QMessageBox::Question, title, L10n::text("drop.move.hint"),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    QPushButton* confirm = box->addButton(L10n::text("drop.move.confirm"), QMessageBox::AcceptRole);
    // Copying is what a drop onto another file system does without a key: offered here too.
    QPushButton* copy = box->addButton(L10n::text("drop.move.copy"), QMessageBox::AcceptRole);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [model, box, confirm, copy] {
        if (!model)
            return;
        if (box->clickedButton() == confirm)
            model->confirmPendingMove();
        else if (box->clickedButton() == copy)
            model->copyPendingMove();
        else
            model->setPendingMoveConfirmation(std::nullopt);
    });
    returnFocusAfter(*box);
    box->open();
}

void ActiveTabView::showGoToFolder()
{
    if (m_goToFolder)
        return;
    NavigationCoordinator& coordinator = m_environment.coordinator;
    m_goToFolder = new GoToFolderSheet(
        QStringLiteral("~/"),
        [this, &coordinator](const QUrl& folder) { coordinator.navigate(folder, m_panel); }, this);
    m_goToFolder->setAttribute(Qt::WA_DeleteOnClose);
    returnFocusAfter(*m_goToFolder);
    m_goToFolder->open();
}

void ActiveTabView::showImageConvert(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    const auto& request = model->pendingImageConvert();
    // Each request shows its own sheet; clearing the request closes it.
    if (m_imageConvert && m_imageConvertModel == source
        && (!request || m_imageConvert->property("requestID") != request->id))
        m_imageConvert->done(QDialog::Rejected);
    if (!request || m_imageConvert)
        return;
    m_imageConvert = new ImageConvertSheet(
        request->urls, model,
        [model] {
            if (model)
                model->setPendingImageConvert(std::nullopt);
        },
        this);
    m_imageConvert->setProperty("requestID", request->id);
    m_imageConvertModel = source;
    m_imageConvert->setAttribute(Qt::WA_DeleteOnClose);
    returnFocusAfter(*m_imageConvert);
    m_imageConvert->open();
}

void ActiveTabView::showAppDelete(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    const auto& target = model->pendingAppDelete();
    if (m_appDelete && m_appDeleteModel == source
        && (!target || m_appDelete->property("targetID") != target->id))
        m_appDelete->done(QDialog::Rejected);
    if (!target || m_appDelete)
        return;
    // A run or a cancel clears only its own request, never one made after it.
    const auto clearOwnRequest = [model, id = target->id] {
        if (model && model->pendingAppDelete() && model->pendingAppDelete()->id == id)
            model->setPendingAppDelete(std::nullopt);
    };
    m_appDelete = new ApplicationDeleterSheet(
        new ApplicationDeleterViewModel(target->url, ApplicationDeleterScanner::shared(),
                                        PanelRevealingRemover::shared()),
        [model, clearOwnRequest](const ApplicationDeleterViewModel::TrashRun& run) {
            if (!model)
                return;
            // With failures the sheet stays open and shows them.
            model->finishApplicationDelete(run.items).then(qApp, [clearOwnRequest, run] {
                if (!run.hadFailures)
                    clearOwnRequest();
            });
        },
        clearOwnRequest, this);
    m_appDelete->setProperty("targetID", target->id);
    m_appDeleteModel = source;
    m_appDelete->setAttribute(Qt::WA_DeleteOnClose);
    returnFocusAfter(*m_appDelete);
    m_appDelete->open();
}

void ActiveTabView::confirmLaunch(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    if (!model || !model->pendingLaunch())
        return;
    const FileListViewModel::PendingLaunch pending = *model->pendingLaunch();
    const QUrl launcher = pending.launcher;
    // What the entry says of itself and what it really starts, both as plain text: the user
    // allows the program, whatever the name claims.
    const QString file = FileNameBytes::displayedName(launcher);
    const QString name = pending.summary.name.isEmpty() ? file : pending.summary.name;
    const QString message =
        pending.summary.program.isEmpty()
            ? L10n::format(QStringLiteral("filelist.launch.message.no_program %@"), {file})
            : L10n::format(QStringLiteral("filelist.launch.message %@ %@"),
                           {file, pending.summary.program});
    auto* box = new QMessageBox(QMessageBox::Question,
                                L10n::format(QStringLiteral("filelist.launch.title %@"), {name}),
                                message, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("launchConfirmation"));
    box->setTextFormat(Qt::PlainText);
    QPushButton* run = box->addButton(L10n::text("filelist.launch.run"), QMessageBox::AcceptRole);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [model, box, run, launcher] {
        if (model)
            model->setPendingLaunch(std::nullopt);
        if (box->clickedButton() == run)
            ApplicationCatalog::shared().launchLauncher(launcher);
    });
    returnFocusAfter(*box);
    box->open();
}

void ActiveTabView::offerOpenWith(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    if (!model || !model->pendingNoApplication())
        return;
    const QUrl file = *model->pendingNoApplication();
    auto* box = new QMessageBox(
        QMessageBox::Information,
        L10n::format(QStringLiteral("filelist.open.no_application.title %@"),
                     {FileNameBytes::displayedName(file)}),
        L10n::text("filelist.open.no_application.message"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("noApplication"));
    box->setTextFormat(Qt::PlainText);
    QPushButton* choose = box->addButton(L10n::text("filelist.open.no_application.choose"),
                                         QMessageBox::AcceptRole);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(choose);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPointer<ActiveTabView> view = this;
    connect(box, &QMessageBox::finished, this, [model, box, choose, file, view] {
        if (model)
            model->setPendingNoApplication(std::nullopt);
        if (box->clickedButton() == choose && view)
            ApplicationChooserDialog::chooseAndOpen({file}, view->window());
    });
    returnFocusAfter(*box);
    box->open();
}

void ActiveTabView::confirmDenseExpansion(FileListViewModel* source)
{
    QPointer<FileListViewModel> model = source;
    if (!model || !model->pendingDenseExpansion())
        return;
    const FileListViewModel::DenseExpansion pending = *model->pendingDenseExpansion();
    auto* box = new QMessageBox(
        QMessageBox::Question,
        L10n::format(QStringLiteral("filelist.expand_dense.title %@"),
                     {FileNameBytes::displayedName(pending.archive)}),
        L10n::format(QStringLiteral("filelist.expand_dense.message %@"), {pending.reason}),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("denseArchiveConfirmation"));
    box->setTextFormat(Qt::PlainText);
    QPushButton* expand =
        box->addButton(L10n::text("filelist.expand_dense.confirm"), QMessageBox::AcceptRole);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [model, box, expand, pending] {
        if (!model)
            return;
        model->setPendingDenseExpansion(std::nullopt);
        if (box->clickedButton() == expand)
            model->unzipInPlace(pending.archive, true);
    });
    returnFocusAfter(*box);
    box->open();
}
