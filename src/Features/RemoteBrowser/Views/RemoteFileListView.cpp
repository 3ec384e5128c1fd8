/*
 * Shows one panel of a remote browser and passes the user's actions to its RemoteBrowserViewModel.
 * The model holds the state: its signals call the refresh methods, which redraw from it, while
 * buttons, menu items and drops call the model, mostly on a later turn of the event loop through
 * inTask. Questions to the user follow pending values in the model: a dialog opens when one is
 * set, closes when it is cleared, and reports its answer back when it finishes. Drags are
 * described in the shared RemoteDragSession by beginDrag, and startDrag runs them and clears the
 * session again.
 */
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/RemoteBrowser/ViewModels/RemoteEntryTableModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Features/RemoteBrowser/ViewModels/RemotePanelText.h"
#include "Features/RemoteBrowser/Views/RemoteActivityLogView.h"
#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"
#include "Features/RemoteBrowser/Views/RemoteFileOperationListeners.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Features/Transfers/Views/ConflictResolutionView.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDrag>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Case = RemoteBrowserViewModel::State::Case;
using namespace RemoteFutureWatch;

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Plain text is forced because QLabel otherwise guesses the format: a remote file named "<b>x</b>"
// would be drawn as a bold x instead of its real name.
QLabel* plainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Runs `work` on a later turn of the main loop, so the menu or button returns first.
void inTask(QObject* context, std::function<void()> work)
{
    // Qt drops the queued call if `context` is destroyed before its turn. That covers only the
    // context, so the callers test the model for null inside `work` as well.
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// Menus read a single '&' as the mark of a shortcut letter and hide it. Doubled, "Copy & Paste"
// becomes "Copy && Paste" and is shown with one '&'.
QString escapedForAction(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Fills in only the services the caller left empty, so a test can replace one and keep the others.
// It runs in the initializer list, so the rest of the class can use m_services without testing for
// empty members.
RemoteFileListView::Services withDefaults(RemoteFileListView::Services services)
{
    if (!services.defaults)
        services.defaults = &UserDefaults::standard();
    if (!services.chooseFolder) {
        services.chooseFolder = [](QWidget* parent) -> std::optional<QUrl> {
            FileChooserRequest request;
            request.pick = FileChooserRequest::Pick::folder;
            request.prompt = L10n::text("remote.save_panel.prompt");
            return FileChooser::chooseOne(parent, request);
        };
    }
    if (!services.pasteboardHasURLs) {
        services.pasteboardHasURLs = [] {
            // The clipboard may have no data object at all, so the pointer is tested before it is
            // asked for URLs.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasUrls();
        };
    }
    return services;
}

} // namespace

// Passes empty Services, so the constructor below uses the defaults from withDefaults.
RemoteFileListView::RemoteFileListView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                                       NavigationCoordinator* coordinator,
                                       std::function<void()> onDisconnect, QWidget* parent)
    : RemoteFileListView(viewModel, panelID, coordinator, std::move(onDisconnect), Services(),
                         parent)
{
}

// Builds the widgets, connects the signals and then draws the current state once. The view model
// must not be null here, as it is used without a test; the coordinator may be null.
RemoteFileListView::RemoteFileListView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                                       NavigationCoordinator* coordinator,
                                       std::function<void()> onDisconnect, Services services,
                                       QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_panelID(panelID)
    , m_coordinator(coordinator)
    , m_onDisconnect(std::move(onDisconnect))
    , m_services(withDefaults(std::move(services)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider());

    // Holds four pages, of which refreshState shows one. Connecting and loading share the progress
    // page and differ only in its text.
    m_content = new QStackedWidget;
    // Progress: connecting and loading.
    m_progressPage = new QWidget;
    {
        auto* layout = new QVBoxLayout(m_progressPage);
        layout->setSpacing(12);
        layout->addStretch(1);
        auto* spinner = new QProgressBar;
        // An equal minimum and maximum of zero turns the bar into a busy indicator without a
        // percentage.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(160);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        m_stateLabel = plainLabel();
        m_stateLabel->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(m_stateLabel, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    m_content->addWidget(m_progressPage);
    m_failurePage = buildFailurePage();
    m_content->addWidget(m_failurePage);

    m_tablePage = new QWidget;
    {
        auto* layout = new QVBoxLayout(m_tablePage);
        layout->setContentsMargins(0, 0, 0, 0);
        m_tableModel = new RemoteEntryTableModel(this);
        m_table = new RemoteFileTableView(m_tableModel);
        layout->addWidget(m_table);
        m_emptyLabel = plainLabel(L10n::text("remote.browser.empty"));
        // Placed straight on the viewport, outside any layout, so it floats over the empty table;
        // refreshState has to size it by hand. It lets mouse events through, so clicks and the
        // context menu still reach the table underneath.
        m_emptyLabel->setParent(m_table->viewport());
        m_emptyLabel->setForegroundRole(QPalette::PlaceholderText);
        m_emptyLabel->setAlignment(Qt::AlignCenter);
        m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_content->addWidget(m_tablePage);
    m_disconnectedPage = new QWidget;
    {
        auto* layout = new QVBoxLayout(m_disconnectedPage);
        layout->setSpacing(12);
        layout->addStretch(1);
        auto* label = plainLabel(L10n::text("remote.browser.state.disconnected"));
        label->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        m_connectButton = new QPushButton(L10n::text("remote.connect"));
        m_connectButton->setDefault(true);
        connect(m_connectButton, &QPushButton::clicked, this, [this] {
            inTask(this, [model = m_viewModel] {
                if (model)
                    model->openConnection();
            });
        });
        layout->addWidget(m_connectButton, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    m_content->addWidget(m_disconnectedPage);
    column->addWidget(m_content, 1);

    column->addWidget(buildTransferStrip());
    column->addWidget(divider());
    m_activityLogView = new RemoteActivityLogView(m_viewModel->activityLog(), *m_services.defaults);
    column->addWidget(m_activityLogView);

    m_listeners = new RemoteFileOperationListeners(m_viewModel, m_coordinator, m_panelID, this);

    RemoteBrowserViewModel* model = m_viewModel;
    connect(model, &RemoteBrowserViewModel::stateChanged, this, &RemoteFileListView::refreshState);
    connect(model, &RemoteBrowserViewModel::currentPathChanged, this,
            &RemoteFileListView::refreshState);
    connect(model, &RemoteBrowserViewModel::entriesChanged, this,
            &RemoteFileListView::refreshState);
    // The selection flows both ways: this connection brings the model's set to the table, the next
    // one takes the table's set to the model. If both setters signalled even for an unchanged set,
    // the two would call each other without end.
    connect(model, &RemoteBrowserViewModel::selectedEntryIDsChanged, this,
            [this] { m_table->setSelectedPaths(m_viewModel->selectedEntryIDs()); });
    connect(m_table, &RemoteFileTableView::selectedPathsChanged, this,
            [this](const QSet<QString>& paths) { m_viewModel->setSelectedEntryIDs(paths); });
    connect(m_table, &RemoteFileTableView::rowClicked, this, [this] {
        if (m_coordinator)
            m_coordinator->setActivePanel(m_panelID);
    });
    // Navigating is queued, so the table finishes handling the activation before its rows are
    // replaced. The path is copied into the task for the same reason.
    connect(m_table, &RemoteFileTableView::folderActivated, this, [this](const QString& path) {
        inTask(this, [model = m_viewModel, path] {
            if (model)
                model->navigate(path);
        });
    });
    connect(m_table, &RemoteFileTableView::contextMenuRequested, this,
            [this](const QSet<QString>& paths, const QPoint& position) {
                // A new menu is built for each request and freed after exec() returns. Its actions
                // hold copies of the entries, so work they have queued does not depend on the
                // menu.
                std::unique_ptr<QMenu> menu = buildContextMenu(paths);
                menu->exec(position);
            });
    connect(m_table, &RemoteFileTableView::dragRequested, this, &RemoteFileListView::startDrag);
    connect(m_table, &RemoteFileTableView::localFilesDropped, this,
            [this](const QList<QUrl>& urls) {
                inTask(this, [model = m_viewModel, urls] {
                    if (model)
                        model->performUpload(urls, model->currentPath());
                });
                if (m_coordinator)
                    m_coordinator->setActivePanel(m_panelID);
            });
    connect(model->transferProgress(), &FileTransferProgress::isActiveChanged, this,
            &RemoteFileListView::refreshTransferStrip);
    connect(model->transferProgress(), &FileTransferProgress::completedChanged, this,
            &RemoteFileListView::refreshTransferStrip);
    connect(model->transferProgress(), &FileTransferProgress::totalChanged, this,
            &RemoteFileListView::refreshTransferStrip);
    connect(model->transferProgress(), &FileTransferProgress::currentFileNameChanged, this,
            &RemoteFileListView::refreshTransferStrip);
    connect(model, &RemoteBrowserViewModel::errorMessageChanged, this,
            &RemoteFileListView::refreshErrorAlert);
    connect(model, &RemoteBrowserViewModel::pendingRenameChanged, this,
            &RemoteFileListView::refreshRename);
    connect(model, &RemoteBrowserViewModel::pendingDeleteChanged, this,
            &RemoteFileListView::refreshDeleteAlert);
    connect(model, &RemoteBrowserViewModel::pendingConflictChanged, this,
            &RemoteFileListView::refreshConflictSheet);
    connect(model, &RemoteBrowserViewModel::passwordRequestedChanged, this,
            &RemoteFileListView::refreshPasswordPrompt);
    connect(model, &RemoteBrowserViewModel::pendingHostKeyPromptChanged, this,
            &RemoteFileListView::refreshHostKeyPrompt);
    // Without a coordinator the view never follows the active panel; the methods that look at the
    // opposite panel test for this too.
    if (m_coordinator) {
        connect(m_coordinator, &NavigationCoordinator::activePanelChanged, this,
                [this] { followActivePanel(false); });
    }
    RemoteConnection* connection = &model->connection();
    // A braced list deduces a single element type, so it takes only signals with the same
    // signature. A signal with other parameters needs a connect of its own.
    for (auto signal : {&RemoteConnection::nameChanged, &RemoteConnection::protocolRawChanged,
                        &RemoteConnection::usernameChanged, &RemoteConnection::serverChanged,
                        &RemoteConnection::portChanged, &RemoteConnection::s3EndpointChanged,
                        &RemoteConnection::s3BucketChanged, &RemoteConnection::s3RegionChanged})
        connect(connection, signal, this, &RemoteFileListView::refreshHeader);

    // Signals report only later changes, so what the model holds already is drawn by hand. The
    // password and host key questions are included because the model may have asked them before
    // this view was made.
    refreshHeader();
    refreshState();
    refreshTransferStrip();
    refreshPasswordPrompt();
    refreshHostKeyPrompt();
}

RemoteFileListView::~RemoteFileListView() = default;

// Only creates the widgets. refreshHeader fills in the icon, name and subtitle, and refreshState
// enables the up button.
QWidget* RemoteFileListView::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_protocolIcon = new QLabel;
    row->addWidget(m_protocolIcon);
    m_nameLabel = plainLabel();
    QFont headline = m_nameLabel->font();
    headline.setBold(true);
    m_nameLabel->setFont(headline);
    row->addWidget(m_nameLabel);
    m_subtitle = plainLabel();
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_subtitle, 1);

    auto* newFolder = new QToolButton;
    newFolder->setIcon(SymbolIcon::icon(QStringLiteral("folder.badge.plus")));
    newFolder->setAutoRaise(true);
    newFolder->setToolTip(L10n::text("remote.menu.new_folder"));
    connect(newFolder, &QToolButton::clicked, this, [this] {
        AppLog::info(LogCategory::remoteConnection,
                     QStringLiteral("Header new-folder button tapped"));
        inTask(this, [model = m_viewModel] {
            if (model)
                model->createNewFolder();
        });
    });
    row->addWidget(newFolder);

    m_upButton = new QToolButton;
    m_upButton->setIcon(SymbolIcon::icon(QStringLiteral("chevron.up")));
    m_upButton->setAutoRaise(true);
    m_upButton->setToolTip(L10n::text("remote.browser.parent"));
    connect(m_upButton, &QToolButton::clicked, this, [this] {
        inTask(this, [model = m_viewModel] {
            if (model)
                model->navigateUp();
        });
    });
    row->addWidget(m_upButton);

    auto* disconnectButton = new QPushButton(SymbolIcon::icon(QStringLiteral("xmark.circle")),
                                             L10n::text("remote.browser.disconnect"));
    connect(disconnectButton, &QPushButton::clicked, this, &RemoteFileListView::disconnectAndClose);
    row->addWidget(disconnectButton);
    return header;
}

// The message is set by refreshState when the state turns to failed. Retry calls start(), the same
// entry point that showEvent uses.
QWidget* RemoteFileListView::buildFailurePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle")).pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_failureLabel = plainLabel();
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setContentsMargins(40, 0, 40, 0);
    m_failureLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_failureLabel);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* retry = new QPushButton(L10n::text("remote.browser.retry"));
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, [this] {
        inTask(this, [model = m_viewModel] {
            if (model)
                model->start();
        });
    });
    buttons->addWidget(retry);
    auto* disconnectButton = new QPushButton(L10n::text("remote.browser.disconnect"));
    connect(disconnectButton, &QPushButton::clicked, this, &RemoteFileListView::disconnectAndClose);
    buttons->addWidget(disconnectButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

// The strip is created whether or not a transfer runs; refreshTransferStrip shows it only while
// one is active.
QWidget* RemoteFileListView::buildTransferStrip()
{
    m_transferStrip = new QWidget;
    m_transferStrip->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_transferStrip);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    m_transferBar = new QProgressBar;
    m_transferBar->setRange(0, 1000);
    m_transferBar->setMaximumWidth(200);
    m_transferBar->setTextVisible(false);
    row->addWidget(m_transferBar);
    m_transferName = plainLabel();
    m_transferName->setForegroundRole(QPalette::PlaceholderText);
    m_transferName->setMinimumWidth(40);
    row->addWidget(m_transferName, 1);
    m_transferCount = plainLabel();
    row->addWidget(m_transferCount);
    row->addStretch(0);
    auto* cancel = new QPushButton(L10n::text("transfer.cancel"));
    // Cancelling is called directly and not queued, so it takes effect before the click handler
    // returns.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->transferProgress()->cancel();
    });
    row->addWidget(cancel);
    return m_transferStrip;
}

void RemoteFileListView::refreshHeader()
{
    const RemoteConnection& connection = m_viewModel->connection();
    m_protocolIcon->setPixmap(
        SymbolIcon::icon(RemotePanelText::protocolSymbol(connection.protocolRaw())).pixmap(16, 16));
    m_nameLabel->setText(connection.name());
    m_subtitle->setText(RemotePanelText::headerSubtitle(connection));
}

// Serves the state, path and entries signals alike, so it redraws everything these three affect
// and does not care which one came.
void RemoteFileListView::refreshState()
{
    const RemoteBrowserViewModel::State& state = m_viewModel->state();
    switch (state.kind) {
    case Case::connecting:
        m_stateLabel->setText(L10n::text("remote.browser.state.connecting"));
        m_content->setCurrentWidget(m_progressPage);
        break;
    case Case::loading:
        m_stateLabel->setText(L10n::text("remote.browser.state.loading"));
        m_content->setCurrentWidget(m_progressPage);
        break;
    case Case::ready:
        m_content->setCurrentWidget(m_tablePage);
        break;
    case Case::disconnected:
        m_content->setCurrentWidget(m_disconnectedPage);
        break;
    case Case::failed:
        m_failureLabel->setText(state.message);
        m_content->setCurrentWidget(m_failurePage);
        break;
    }
    // The order matters: the selection and the rename field are both found by path, so the new
    // rows must be in the table before either is restored.
    m_tableModel->setEntries(m_viewModel->entries());
    m_table->setSelectedPaths(m_viewModel->selectedEntryIDs());
    if (m_viewModel->pendingRename())
        refreshRename();
    m_emptyLabel->setVisible(m_viewModel->entries().isEmpty());
    // No layout resizes this label, so it takes the viewport's current size at each refresh.
    m_emptyLabel->resize(m_table->viewport()->size());
    const QString& path = m_viewModel->currentPath();
    // Going up needs a known path other than the root and a model that is not busy: "/srv" in the
    // ready state enables the button, while "/", an empty path or a running load disables it.
    m_upButton->setEnabled(!path.isEmpty() && path != QLatin1String("/")
                           && state.kind != Case::connecting && state.kind != Case::loading);
}

void RemoteFileListView::refreshTransferStrip()
{
    FileTransferProgress* progress = m_viewModel->transferProgress();
    m_transferStrip->setVisible(progress->isActive());
    // The bar counts in thousandths: a fraction of 0.375 gives 375. The clamp keeps a fraction
    // outside 0 to 1 within the bar's range, so 1.2 gives 1000.
    m_transferBar->setValue(int(std::clamp(progress->fraction(), 0.0, 1.0) * 1000));
    m_transferName->setText(progress->currentFileName().value_or(QString()));
    m_transferCount->setText(
        L10n::format(QStringLiteral("remote.progress.count %lld %lld"),
                     {QString::number(progress->completed()), QString::number(progress->total())}));
}

// Keeps at most one alert. A message that arrives while it is open replaces its text instead of
// stacking a second dialog, and a cleared message closes it.
void RemoteFileListView::refreshErrorAlert()
{
    const std::optional<QString>& message = m_viewModel->errorMessage();
    if (!message) {
        if (m_errorAlert)
            m_errorAlert->close();
        return;
    }
    if (!m_errorAlert) {
        m_errorAlert = new QMessageBox(QMessageBox::Warning, L10n::text("common.error"), QString(),
                                       QMessageBox::NoButton, this);
        m_errorAlert->setTextFormat(Qt::PlainText);
        m_errorAlert->addButton(L10n::text("common.ok"), QMessageBox::RejectRole);
        m_errorAlert->setWindowModality(Qt::WindowModal);
        // The alert deletes itself once closed. The tests of m_errorAlert in this method rely on
        // the member being null again after that, so that the next message builds a new alert.
        m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
        // Any way of closing the alert clears the message.
        connect(m_errorAlert, &QDialog::finished, this, [this] {
            if (m_viewModel)
                m_viewModel->setErrorMessage(std::nullopt);
        });
    }
    m_errorAlert->setText(*message);
    m_errorAlert->open();
}

RenameTextField* RemoteFileListView::renameField() const
{
    return m_table->renameField();
}

// Brings the table's rename field in line with the model's pending rename. m_renamingPath
// remembers which entry the draft belongs to, which tells a new rename from one whose field has to
// be put back.
void RemoteFileListView::refreshRename()
{
    const std::optional<RemoteFileEntry>& pending = m_viewModel->pendingRename();
    if (!pending) {
        m_renamingPath.clear();
        m_table->endRename();
        return;
    }
    // A listing that arrived meanwhile took the field down with its rows: it comes back with the
    // text typed so far.
    if (m_renamingPath == pending->path && m_table->renameField())
        return;
    // Only a different path starts from the entry's own name. If "new.t" was typed for /a/old.txt
    // when a listing removed the field, the path still matches, so beginRename gets "new.t" again.
    if (m_renamingPath != pending->path)
        m_renameDraft = FileNameBytes::displayed(pending->name);
    m_renamingPath = pending->path;
    // `pending` refers to the model's own value, which the callbacks below clear. They need a copy
    // that outlives it.
    const RemoteFileEntry entry = *pending;
    QPointer<RemoteFileListView> self = this;
    m_table->beginRename(entry.path, m_renameDraft,
                         {[self](const QString& text) {
                              if (self)
                                  self->m_renameDraft = text;
                          },
                          [self, entry] {
                              if (!self || !self->m_viewModel)
                                  return;
                              // The draft is copied before the pending rename is cleared, because
                              // clearing it leads back to refreshRename, which ends the field. The
                              // commit is then queued and works on the copies alone.
                              const QString draft = self->m_renameDraft;
                              self->m_viewModel->setPendingRename(std::nullopt);
                              inTask(self, [model = self->m_viewModel, entry, draft] {
                                  if (model)
                                      model->commitRename(entry, draft);
                              });
                          },
                          [self] {
                              // Cancelling only clears the pending value; refreshRename reacts to
                              // that and removes the field.
                              if (self && self->m_viewModel)
                                  self->m_viewModel->setPendingRename(std::nullopt);
                          }});
}

// Opens one question at a time. A prompt that is already open stays as it is until the model
// clears its pending value or the user answers.
void RemoteFileListView::refreshHostKeyPrompt()
{
    const auto& pending = m_viewModel->pendingHostKeyPrompt();
    if (!pending) {
        if (m_hostKeyPrompt)
            m_hostKeyPrompt->close();
        return;
    }
    if (m_hostKeyPrompt)
        return;
    const HostKeyQuestion& question = pending->question;
    m_hostKeyPrompt = new QMessageBox(
        QMessageBox::Warning, L10n::text("remote.host_key.prompt.title"),
        L10n::format(QStringLiteral("remote.host_key.prompt.message %@ %@ %@"),
                     {question.host + u':' + QString::number(question.port), question.keyType,
                      question.fingerprint}),
        QMessageBox::NoButton, this);
    m_hostKeyPrompt->setTextFormat(Qt::PlainText);
    QPushButton* trust =
        m_hostKeyPrompt->addButton(L10n::text("remote.host_key.prompt.trust"),
                                   QMessageBox::AcceptRole);
    m_hostKeyPrompt->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    // Refusing is the safe answer to a stray Return.
    m_hostKeyPrompt->setDefaultButton(
        qobject_cast<QPushButton*>(m_hostKeyPrompt->buttons().constLast()));
    m_hostKeyPrompt->setWindowModality(Qt::WindowModal);
    m_hostKeyPrompt->setAttribute(Qt::WA_DeleteOnClose);
    // The handler keeps this very dialog in a local, so it reads the button of the prompt that
    // finished and not of whatever the member points to by then.
    QMessageBox* prompt = m_hostKeyPrompt;
    connect(prompt, &QDialog::finished, this, [this, prompt, trust] {
        // Only a click on the trust button answers true. Cancel, Escape and closing the window all
        // answer false, so the model gets a reply in each case.
        if (m_viewModel)
            m_viewModel->answerHostKeyPrompt(prompt->clickedButton() == trust);
    });
    m_hostKeyPrompt->open();
}

// Opens the password dialog while the model asks for one and closes it when the request is
// withdrawn. A dialog that is already open is kept, so a repeated signal does not wipe what the
// user has typed.
void RemoteFileListView::refreshPasswordPrompt()
{
    if (!m_viewModel->isPasswordRequested()) {
        if (m_passwordPrompt)
            m_passwordPrompt->close();
        return;
    }
    if (m_passwordPrompt)
        return;
    const RemoteConnection& connection = m_viewModel->connection();
    m_passwordPrompt = new QInputDialog(this);
    m_passwordPrompt->setWindowTitle(L10n::text("remote.password.prompt.title"));
    m_passwordPrompt->setLabelText(
        L10n::text("remote.password.unreadable.message") + QStringLiteral("\n\n")
        + L10n::format(QStringLiteral("remote.password.prompt.label %@ %@"),
                       {connection.username(), connection.server()}));
    m_passwordPrompt->setTextEchoMode(QLineEdit::Password);
    m_passwordPrompt->setOkButtonText(L10n::text("remote.password.prompt.connect"));
    m_passwordPrompt->setCancelButtonText(L10n::text("common.cancel"));
    m_passwordPrompt->setWindowModality(Qt::WindowModal);
    m_passwordPrompt->setAttribute(Qt::WA_DeleteOnClose);
    QInputDialog* prompt = m_passwordPrompt;
    // The dialog still exists at this point, because WA_DeleteOnClose only schedules the deletion,
    // so its text can be read. Any result but Accepted counts as declining.
    connect(prompt, &QDialog::finished, this, [this, prompt](int result) {
        if (!m_viewModel)
            return;
        if (result == QDialog::Accepted)
            m_viewModel->providePassword(prompt->textValue());
        else
            m_viewModel->declinePassword();
    });
    m_passwordPrompt->open();
}

// Unlike the error alert, this one is rebuilt for each pending list, since both its count and the
// entries its button deletes belong to that list.
void RemoteFileListView::refreshDeleteAlert()
{
    const std::optional<QList<RemoteFileEntry>>& pending = m_viewModel->pendingDelete();
    if (!pending) {
        if (m_deleteAlert)
            m_deleteAlert->close();
        return;
    }
    // The old alert is deleted and not closed: closing it would emit finished, whose handler
    // clears the pending delete that has just been set.
    if (m_deleteAlert)
        m_deleteAlert->deleteLater();
    m_deleteAlert = new QMessageBox(QMessageBox::Warning, L10n::text("remote.delete.title"),
                                    L10n::format(QStringLiteral("remote.delete.message %lld"),
                                                 {QString::number(pending->size())}),
                                    QMessageBox::NoButton, this);
    m_deleteAlert->setTextFormat(Qt::PlainText);
    QPushButton* confirm =
        m_deleteAlert->addButton(L10n::text("remote.delete.confirm"), QMessageBox::DestructiveRole);
    m_deleteAlert->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    m_deleteAlert->setWindowModality(Qt::WindowModal);
    m_deleteAlert->setAttribute(Qt::WA_DeleteOnClose);
    // Finishing the alert clears the model's pending list, and the deletion is queued to run after
    // that. It therefore needs its own copy of the entries.
    const QList<RemoteFileEntry> entries = *pending;
    connect(m_deleteAlert, &QMessageBox::buttonClicked, this,
            [this, confirm, entries](QAbstractButton* button) {
                if (button != confirm)
                    return;
                inTask(this, [model = m_viewModel, entries] {
                    if (model)
                        model->confirmDelete(entries);
                });
            });
    // Runs for the confirm button as well as for Cancel. Clearing the pending list never deletes
    // anything by itself; only the queued confirmDelete does.
    connect(m_deleteAlert, &QDialog::finished, this, [this] {
        if (m_viewModel)
            m_viewModel->setPendingDelete(std::nullopt);
    });
    m_deleteAlert->open();
}

// Shows the sheet for the model's current conflict. m_shownConflict holds the id of the prompt on
// screen, so a repeated signal for the same prompt changes nothing and a new id replaces the
// sheet.
void RemoteFileListView::refreshConflictSheet()
{
    const std::optional<RemoteBrowserViewModel::ConflictPrompt>& prompt =
        m_viewModel->pendingConflict();
    if (!prompt) {
        m_shownConflict = QUuid();
        if (m_conflictSheet)
            m_conflictSheet->close();
        return;
    }
    if (prompt->id == m_shownConflict)
        return;
    // By now the model holds the new prompt. The old sheet's finished handler compares ids, finds
    // a different one and so does not answer the new question by mistake.
    if (m_conflictSheet) {
        m_shownConflict = QUuid();
        m_conflictSheet->close();
    }
    m_shownConflict = prompt->id;
    // When the server refuses new files, the usual choices do not fit, so a simpler question takes
    // their place: write into the existing file or skip it.
    if (prompt->reason == RemoteTransferService::ConflictReason::newFilesRefused) {
        showWriteInPlaceSheet(prompt->id, prompt->displayPath, prompt->remaining);
        return;
    }
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(sheet);
    // Shared by the answer callback and the finished handler, both of which run after this
    // function has returned, so a local bool would not do.
    auto answered = std::make_shared<bool>(false);
    auto* view = new ConflictResolutionView(
        QUrl::fromLocalFile(prompt->displayPath), prompt->remaining > 1,
        [this, sheet, answered](const FileTransferResolution& resolution) {
            *answered = true;
            // The flag is already set at this point. If resolveConflict changes the pending prompt
            // at once, refreshConflictSheet closes this sheet from within the call, and the
            // finished handler must see that the question was answered.
            if (m_viewModel)
                m_viewModel->resolveConflict(resolution);
            sheet->close();
        });
    layout->addWidget(view);
    // Closing the sheet without an answer skips this and every later conflict of the run, so
    // the waiting transfer never hangs.
    connect(sheet, &QDialog::finished, this, [this, answered, id = prompt->id] {
        // The id is compared as well, so that a sheet closed late cannot skip a newer conflict.
        if (!*answered && m_viewModel && m_viewModel->pendingConflict()
            && m_viewModel->pendingConflict()->id == id)
            m_viewModel->resolveConflict({FileTransferConflictPolicy::skip, true});
    });
    m_conflictSheet = sheet;
    sheet->open();
}

// Asks whether an existing remote file may be overwritten in place. It shares m_conflictSheet with
// the ordinary conflict sheet, so refreshConflictSheet closes or replaces either kind the same
// way.
void RemoteFileListView::showWriteInPlaceSheet(const QUuid& id, const QString& displayPath,
                                               qsizetype remaining)
{
    const QString folder =
        FileNameBytes::displayed(RemoteBrowserViewModel::parentRemotePath(displayPath));
    // Takes what follows the last slash: in "/srv/data/a.txt" that slash is at index 9, so the
    // name starts at 10 and is "a.txt". Without a slash the index is -1 and the whole text is the
    // name.
    const QString name =
        FileNameBytes::displayed(displayPath.mid(displayPath.lastIndexOf(u'/') + 1));
    auto* sheet = new QMessageBox(
        QMessageBox::Warning, L10n::text("remote.transfer.in_place.title"),
        L10n::format(QStringLiteral("remote.transfer.in_place.message %@ %@"), {name, folder}),
        QMessageBox::NoButton, this);
    sheet->setTextFormat(Qt::PlainText);
    sheet->setInformativeText(L10n::text("remote.transfer.in_place.detail"));
    QPushButton* inPlace =
        sheet->addButton(L10n::text("remote.transfer.in_place.confirm"), QMessageBox::AcceptRole);
    sheet->addButton(L10n::text("conflict.skip"), QMessageBox::RejectRole);
    // The box appears only when further conflicts are waiting. With a single one checkBox() stays
    // null, which is why the handler below tests it before reading it.
    if (remaining > 1)
        sheet->setCheckBox(new QCheckBox(L10n::text("conflict.apply_to_all"), sheet));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Any way of closing answers: without the button that allows it, nothing is written.
    connect(sheet, &QDialog::finished, this, [this, sheet, inPlace, id] {
        // Answers only the prompt this sheet was opened for. If the model has dropped it or moved
        // on to another, closing the sheet does nothing.
        if (!m_viewModel || !m_viewModel->pendingConflict()
            || m_viewModel->pendingConflict()->id != id)
            return;
        // The answer uses the ordinary policies: permission to write in place is sent as replace,
        // and everything else as skip.
        const bool allowed = sheet->clickedButton() == inPlace;
        const bool forAll = sheet->checkBox() && sheet->checkBox()->isChecked();
        m_viewModel->resolveConflict(
            {allowed ? FileTransferConflictPolicy::replace : FileTransferConflictPolicy::skip,
             forAll});
    });
    m_conflictSheet = sheet;
    sheet->open();
}

// Works in two steps, a queued call and then the future of disconnect(), and the view may go away
// during either, so it is tested in both. The owner's callback runs last, once the disconnect has
// finished.
void RemoteFileListView::disconnectAndClose()
{
    QPointer<RemoteFileListView> self = this;
    inTask(this, [self] {
        if (!self || !self->m_viewModel)
            return;
        whenDone(self->m_viewModel->disconnect(), [self](QFuture<void>) {
            if (self && self->m_onDisconnect)
                self->m_onDisconnect();
        });
    });
}

void RemoteFileListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_viewModel)
        return;
    // Called each time the view is shown, not just the first time, so start() must cope with a
    // connection that is already open.
    m_viewModel->start();
    m_table->setSelectedPaths(m_viewModel->selectedEntryIDs());
    followActivePanel(true);
}

// Drops what makes sense only while the panel is visible: the rename, the delete question and the
// selection. Clearing them in the model closes the rename field and the alert through the refresh
// methods. Password, host key and conflict questions are left as they are.
void RemoteFileListView::hideEvent(QHideEvent* event)
{
    if (m_viewModel) {
        m_viewModel->setPendingRename(std::nullopt);
        m_viewModel->setPendingDelete(std::nullopt);
        m_viewModel->setSelectedEntryIDs({});
    }
    QWidget::hideEvent(event);
}

// Gives the table the keyboard focus when this panel is the active one. `initial` is true when
// called from showEvent and false when the active panel changes.
void RemoteFileListView::followActivePanel(bool initial)
{
    const bool active = m_coordinator && m_coordinator->activePanel() == m_panelID;
    if (active) {
        m_table->setFocus(Qt::OtherFocusReason);
        // While the view is being shown the focus can still move elsewhere, so it is set once more
        // after 50 ms. The table is the timer's context, so the call is dropped if the table is
        // destroyed first.
        if (initial) {
            QTimer::singleShot(50, m_table, [table = m_table] { table->setFocus(); });
        }
    } else if (m_table->hasFocus()) {
        // Done only if the table holds the focus; focus that is already on another widget is left
        // alone.
        m_table->clearFocus();
    }
}

// Walks the listing and not the set, so the result has the listing's order, and paths that are no
// longer listed drop out.
QList<RemoteFileEntry> RemoteFileListView::entriesFor(const QSet<QString>& paths) const
{
    QList<RemoteFileEntry> result;
    for (const RemoteFileEntry& entry : m_viewModel->entries()) {
        if (paths.contains(entry.path))
            result.append(entry);
    }
    return result;
}

// Only a remote tab on the other side counts as not local; a missing coordinator or tab does not
// disable the menu item.
bool RemoteFileListView::oppositeIsLocal() const
{
    if (!m_coordinator)
        return true;
    const TabStatePtr tab = m_coordinator->activeTab(RemotePanelText::oppositePanel(m_panelID));
    return !tab || !tab->isRemote();
}

// Looks at the other panel again when it runs, because its tab may have changed since the menu was
// built. The files go to the folder that tab currently shows.
QFuture<void> RemoteFileListView::downloadToOppositePanel(const QList<RemoteFileEntry>& entries)
{
    const TabStatePtr tab =
        m_coordinator ? m_coordinator->activeTab(RemotePanelText::oppositePanel(m_panelID))
                      : TabStatePtr();
    if (!tab || tab->isRemote()) {
        m_viewModel->setErrorMessage(L10n::text("remote.transfer.error.opposite_is_remote"));
        return finishedFuture();
    }
    return m_viewModel->download(entries, tab->history().current);
}

QFuture<void> RemoteFileListView::downloadWithSavePanel(const QList<RemoteFileEntry>& entries)
{
    const std::optional<QUrl> folder = m_services.chooseFolder(this);
    // Without a chosen folder this ends quietly. The model is tested again because it may have
    // gone while the folder chooser was open.
    if (!folder || !m_viewModel)
        return finishedFuture();
    return m_viewModel->download(entries, *folder);
}

// Builds the menu for the rows in `paths`. If none of them is in the listing, it becomes the menu
// of the empty area, and the items that need a file are disabled.
std::unique_ptr<QMenu> RemoteFileListView::buildContextMenu(const QSet<QString>& paths)
{
    auto menu = std::make_unique<QMenu>(this);
    const QList<RemoteFileEntry> targets = entriesFor(paths);
    QPointer<RemoteBrowserViewModel> model = m_viewModel;
    // The object name is the untranslated key, so an item can be found whatever the language. The
    // action is returned so that the caller can add a shortcut to it.
    const auto add = [&](const char* key, const char* symbol, bool enabled,
                         std::function<void()> action) {
        QAction* item = menu->addAction(SymbolIcon::icon(QString::fromLatin1(symbol)),
                                        escapedForAction(L10n::text(key)));
        item->setObjectName(QString::fromLatin1(key));
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, std::move(action));
        return item;
    };
    // Wraps an action so that choosing it only queues the work. Actions passed to `add` without
    // this wrapper run while the menu is still handling the click.
    const auto task = [this](std::function<void()> work) {
        return [this, work] { inTask(this, work); };
    };
    const QString current = m_viewModel->currentPath();
    // Going up and back concern the folder itself, so they are offered only when no row is meant.
    if (targets.isEmpty()) {
        add("filelist.menu.go_up", "arrow.up.to.line",
            !current.isEmpty() && current != QLatin1String("/"), task([model] {
                if (model)
                    model->navigateUp();
            }))
            ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
        add("filelist.menu.go_back", "chevron.left", !m_viewModel->backStack().isEmpty(),
            task([model] {
                if (model)
                    model->goBack();
            }))
            ->setShortcut(QKeySequence(Qt::Key_Backspace));
        menu->addSeparator();
    }
    if (targets.size() == 1 && targets.first().isDirectory) {
        const QString path = targets.first().path;
        add("remote.menu.open_folder", "folder", true, task([model, path] {
                if (model)
                    model->navigate(path);
            }));
        menu->addSeparator();
    }
    add("remote.menu.copy_to_other_panel", "square.and.arrow.down.on.square",
        !targets.isEmpty() && oppositeIsLocal(),
        task([this, targets] { downloadToOppositePanel(targets); }));
    add("remote.menu.download_to", "square.and.arrow.down", !targets.isEmpty(),
        task([this, targets] { downloadWithSavePanel(targets); }));
    menu->addSeparator();
    // copySelectedToClipboard takes no entries and works on the model's selection, so the rows of
    // this menu are made the selection first.
    add("filelist.menu.copy", "doc.on.doc", !targets.isEmpty(), [model, paths] {
        if (!model)
            return;
        model->setSelectedEntryIDs(paths);
        model->copySelectedToClipboard();
    });
    add("filelist.menu.paste", "doc.on.clipboard", m_services.pasteboardHasURLs(), task([model] {
            if (model)
                model->paste();
        }));
    menu->addSeparator();
    // Copies one path per line in the form shown on screen. The entries were captured when the
    // menu was built, so a listing that arrives meanwhile does not change the result.
    add("remote.menu.copy_path", "link", !targets.isEmpty(), [targets] {
        QStringList lines;
        for (const RemoteFileEntry& entry : targets)
            lines.append(FileNameBytes::displayed(entry.path));
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    menu->addSeparator();
    add("remote.menu.new_folder", "folder.badge.plus", true, task([model] {
            if (model)
                model->createNewFolder();
        }));
    // Resets the draft before the rename starts. If this entry is still the one in m_renamingPath,
    // refreshRename keeps the old draft, and a half-typed name would come back.
    add("remote.menu.rename", "pencil", targets.size() == 1, [this, targets] {
        m_renameDraft = FileNameBytes::displayed(targets.first().name);
        m_viewModel->setPendingRename(targets.first());
    });
    // Only raises the question; nothing is deleted until the alert opened by refreshDeleteAlert is
    // confirmed.
    add("remote.menu.delete", "trash", !targets.isEmpty(),
        [this, targets] { m_viewModel->setPendingDelete(targets); });
    menu->addSeparator();
    // Refreshing means navigating to the path already shown, read when the queued task runs.
    add("remote.menu.refresh", "arrow.clockwise", true, task([model] {
            if (model)
                model->navigate(model->currentPath());
        }));
    return menu;
}

// Prepares a drag without running it: finds the dragged entries, makes the data and registers the
// session that a drop inside the app reads. Returns null, with no session set, when `path` is not
// in the listing.
std::unique_ptr<RemoteDragMimeData> RemoteFileListView::beginDrag(const QString& path)
{
    // The table's own selection comes first; the model's is used only when the table reports none.
    QSet<QString> dragged = m_table->rowSelection().selection;
    if (dragged.isEmpty())
        dragged = m_viewModel->selectedEntryIDs();
    AppLog::info(LogCategory::remoteConnection,
                 QStringLiteral("Drag start: %1 — selectedCount=%2").arg(path).arg(dragged.size()));
    std::optional<RemoteFileEntry> entry;
    for (const RemoteFileEntry& candidate : m_viewModel->entries()) {
        if (candidate.path == path)
            entry = candidate;
    }
    if (!entry)
        return nullptr;
    QList<RemoteFileEntry> entries{*entry};
    // Dragging a selected row takes the whole selection, dragging any other row takes that row
    // alone. With a, b and c selected, dragging b gives three entries and dragging d gives just d.
    if (dragged.size() >= 2 && dragged.contains(path))
        entries = entriesFor(dragged);
    // The data describes only the row under the pointer, so other programs are offered that one
    // file; the full list travels in the session. The session gets a bare pointer to the data,
    // while the returned unique_ptr stays the owner.
    auto data = std::make_unique<RemoteDragMimeData>(*entry, m_viewModel);
    RemoteDragSession::shared().setActive(RemoteDragSession::Active{
        m_viewModel->connectionID(), entries, m_viewModel, QDateTime::currentDateTimeUtc(),
        data.get()});
    if (entries.size() >= 2)
        m_viewModel->activityLog()->append(
            L10n::format(QStringLiteral("remote.activity.multi_drag_queued %lld"),
                         {QString::number(entries.size())}),
            RemoteActivityLog::Level::info);
    AppLog::info(LogCategory::remoteConnection,
                 QStringLiteral("Drag session begun: %1 entries").arg(entries.size()));
    return data;
}

// Runs the whole drag and returns when it is over, or returns early when a file has to be
// downloaded first.
void RemoteFileListView::startDrag(const QString& path)
{
    std::unique_ptr<RemoteDragMimeData> data = beginDrag(path);
    if (!data)
        return;
    // Only a drag of a single entry waits for a download. A drag of several starts at once, since
    // its entries are meant for a drop inside the app.
    if (data->needsLocalCopyFirst() && RemoteDragSession::shared().active()
        && RemoteDragSession::shared().active()->entries.size() == 1) {
        // Without direct saves another program takes only a local file, and a drop request must
        // not wait on the network: download first, then start the drag if the button is still
        // held. Released before, the copy still lands and the activity log says where.
        RemoteDragSession::shared().setActive(std::nullopt);
        QPointer<RemoteFileListView> self = this;
        // If the button is still held when the copy arrives, startDrag begins again from the top
        // with the same path and builds new data, this time with a local copy to offer. The data
        // made here is freed on return.
        RemoteFutureWatch::whenDone(m_viewModel->downloadForDragOut(data->entry()),
                                    [self, path](QFuture<std::optional<QUrl>> copy) {
                                        if (self && copy.result()
                                            && (QGuiApplication::mouseButtons() & Qt::LeftButton))
                                            self->startDrag(path);
                                    });
        return;
    }
    auto* drag = new QDrag(m_table);
    // setMimeData hands ownership to the drag, so the unique_ptr has to let go first. The bare
    // pointer is kept only for the timer below, whose call is dropped if the data is destroyed
    // before it fires.
    RemoteDragMimeData* carried = data.release();
    drag->setMimeData(carried);
    // The drag's source window exists once the drag runs, inside exec().
    QTimer::singleShot(0, carried, [carried] { carried->announceDirectSave(); });
    // Blocks until the drag ends. Only copying is offered, so a target cannot ask for a move that
    // would expect the remote file to be removed.
    drag->exec(Qt::CopyAction);
    // A drop inside the app has taken the session by now; one that ended anywhere else (another
    // program, a refusal, Escape) must not leave it for a later drop to find.
    RemoteDragSession::shared().setActive(std::nullopt);
}
