#include "Features/Compare/Views/CompareView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/UI/ToolWindowCloseKey.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

std::optional<QUrl> chooseWithDialog(QWidget* parent, CompareViewModel::Mode mode, bool hidden)
{
    FileChooserRequest request;
    request.pick = mode == CompareViewModel::Mode::file ? FileChooserRequest::Pick::file
                                                        : FileChooserRequest::Pick::folder;
    request.showsHidden = hidden;
    return FileChooser::chooseOne(parent, request);
}

void revealInFolder(const QUrl& item)
{
    // Shown selected in the main window's active panel, not in another program.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeRevealInPanel,
                                             QVariant::fromValue(QList<QUrl>{item}));
}

void openItem(const QUrl& item)
{
    // Whether it is a folder is asked of the disk off the main thread.
    MainThread::relay(BlockingWorkPool::run([path = item.toLocalFile()] {
        return FileStatus::isFolder(path);
    })).then(MainThread::continuationContext(), [item](bool isFolder) {
        if (isFolder)
            revealInFolder(item);
        else
            WorkspaceOpener::open(item);
    });
}

} // namespace

CompareView::CompareView(CompareViewModel* viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_revealer(revealInFolder)
    , m_opener(openItem)
{
    m_viewModel->setParent(this);
    m_viewModel->setTargetPicker([this](CompareViewModel::Mode mode, bool hidden) {
        return chooseWithDialog(this, mode, hidden);
    });
    setMinimumSize(460, 420);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    m_modeGroup = new QButtonGroup(this);
    for (const auto& [mode, key] :
         {std::pair{CompareViewModel::Mode::folder, "compare.mode.folder"},
          std::pair{CompareViewModel::Mode::file, "compare.mode.file"}}) {
        auto* button = new QPushButton(L10n::text(key), this);
        button->setObjectName(QString::fromLatin1(key));
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_modeGroup->addButton(button, int(mode));
        modes->addWidget(button);
    }
    modes->addStretch(1);
    connect(m_modeGroup, &QButtonGroup::idClicked, this,
            [this](int id) { m_viewModel->setMode(CompareViewModel::Mode(id)); });
    column->addLayout(modes);

    const auto targetRow = [this, column](const char* labelKey, QLabel*& path,
                                          QPushButton*& choose, void (CompareViewModel::*pick)()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* label = plainLabel(L10n::text(labelKey), this);
        label->setFixedWidth(70);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        path = plainLabel(QString(), this);
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        choose = new QPushButton(L10n::text("compare.choose"), this);
        choose->setAutoDefault(false);
        connect(choose, &QPushButton::clicked, m_viewModel, pick);
        row->addWidget(label);
        row->addWidget(path, 1);
        row->addWidget(choose);
        column->addLayout(row);
    };
    targetRow("compare.first", m_firstPath, m_chooseFirst, &CompareViewModel::pickFirst);
    targetRow("compare.second", m_secondPath, m_chooseSecond, &CompareViewModel::pickSecond);
    m_firstPath->setObjectName(QStringLiteral("firstPath"));
    m_secondPath->setObjectName(QStringLiteral("secondPath"));

    m_includeHidden = new QCheckBox(L10n::text("compare.include_hidden"), this);
    m_includeHidden->setObjectName(QStringLiteral("includeHidden"));
    connect(m_includeHidden, &QCheckBox::toggled, m_viewModel, &CompareViewModel::setIncludeHidden);
    column->addWidget(m_includeHidden);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(60);
    m_progressText = plainLabel(QString(), this);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_run = new QPushButton(L10n::text("compare.run"), this);
    m_run->setObjectName(QStringLiteral("runButton"));
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, m_viewModel, &CompareViewModel::run);
    m_cancel = new QPushButton(L10n::text("common.cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, m_viewModel, &CompareViewModel::cancelRun);
    actions->addWidget(m_progress);
    actions->addWidget(m_progressText, 1);
    actions->addStretch(0);
    actions->addWidget(m_cancel);
    actions->addWidget(m_run);
    column->addLayout(actions);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    m_verdict = plainLabel(QString(), this);
    m_verdict->setObjectName(QStringLiteral("verdict"));
    column->addWidget(m_verdict);
    m_differences = new QTreeWidget(this);
    m_differences->setObjectName(QStringLiteral("differences"));
    m_differences->setColumnCount(2);
    m_differences->setHeaderHidden(true);
    m_differences->setRootIsDecorated(false);
    m_differences->setUniformRowHeights(true);
    m_differences->setTextElideMode(Qt::ElideMiddle);
    m_differences->header()->setStretchLastSection(false);
    m_differences->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_differences->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_differences->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_differences, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                const std::optional<CompareDifference> difference =
                    differenceAt(m_differences->itemAt(position));
                if (!difference)
                    return;
                QMenu* menu = makeRowMenu(*difference, this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(m_differences->viewport()->mapToGlobal(position));
            });
    connect(m_differences, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) {
        const std::optional<CompareDifference> difference = differenceAt(row);
        if (!difference || !m_opener)
            return;
        using Side = CompareViewModel::Side;
        if (const auto item = m_viewModel->itemURL(*difference, Side::first))
            m_opener(*item);
        else if (const auto other = m_viewModel->itemURL(*difference, Side::second))
            m_opener(*other);
    });
    column->addWidget(m_differences, 1);
    column->addStretch(0);

    connect(m_viewModel, &CompareViewModel::modeChanged, this, &CompareView::refreshTargets);
    connect(m_viewModel, &CompareViewModel::targetsChanged, this, &CompareView::refreshTargets);
    connect(m_viewModel, &CompareViewModel::includeHiddenChanged, this,
            &CompareView::refreshTargets);
    connect(m_viewModel, &CompareViewModel::isRunningChanged, this, &CompareView::refreshRunning);
    connect(m_viewModel, &CompareViewModel::progressPathChanged, this,
            &CompareView::refreshRunning);
    connect(m_viewModel, &CompareViewModel::outcomeChanged, this, &CompareView::refreshOutcome);
    connect(m_viewModel, &CompareViewModel::errorMessageChanged, this, &CompareView::refreshError);
    refreshTargets();
    refreshRunning();
    refreshOutcome();
}

CompareView::~CompareView()
{
    m_viewModel->cancelRun();
}

QString CompareView::kindLabel(CompareDifference::Kind kind)
{
    return L10n::text(labelKey(kind));
}

std::optional<CompareDifference> CompareView::differenceAt(QTreeWidgetItem* row) const
{
    const std::optional<CompareViewModel::Outcome>& outcome = m_viewModel->outcome();
    const int index = row ? m_differences->indexOfTopLevelItem(row) : -1;
    if (!outcome || index < 0 || index >= outcome->result.differences.size())
        return std::nullopt;
    return outcome->result.differences.at(index);
}

QMenu* CompareView::makeRowMenu(const CompareDifference& difference, QWidget* parent)
{
    using Side = CompareViewModel::Side;
    auto* menu = new QMenu(parent);
    const auto addEntry = [&](const char* key, std::function<void()> act) {
        QAction* action = menu->addAction(L10n::text(key));
        action->setObjectName(QString::fromLatin1(key));
        connect(action, &QAction::triggered, this, std::move(act));
    };
    for (const auto& [side, reveal, open] :
         {std::tuple{Side::first, "compare.reveal_first", "compare.open_first"},
          std::tuple{Side::second, "compare.reveal_second", "compare.open_second"}}) {
        const std::optional<QUrl> item = m_viewModel->itemURL(difference, side);
        if (!item)
            continue;
        addEntry(reveal, [this, item = *item] {
            if (m_revealer)
                m_revealer(item);
        });
        addEntry(open, [this, item = *item] {
            if (m_opener)
                m_opener(item);
        });
    }
    bool separated = false;
    for (const auto& [from, key] : {std::pair{Side::first, "compare.copy_to_second"},
                                    std::pair{Side::second, "compare.copy_to_first"}}) {
        if (!m_viewModel->canCopyAcross(difference, from))
            continue;
        if (!std::exchange(separated, true))
            menu->addSeparator();
        // The model may be asked again later; the row's difference is kept by value.
        addEntry(key, [this, difference, from = from] {
            m_viewModel->copyAcross(difference, from);
        });
    }
    return menu;
}

void CompareView::keyPressEvent(QKeyEvent* event)
{
    const bool running = m_viewModel->isRunning();
    if (event->key() == Qt::Key_Escape && running) {
        m_viewModel->cancelRun();
        return;
    }
    // Idle, the window closes on Escape and Ctrl+W, as the app's other tool windows do.
    if (ToolWindowCloseKey::matches(*event)) {
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !running) {
        m_viewModel->run();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompareView::refreshTargets()
{
    if (QAbstractButton* button = m_modeGroup->button(int(m_viewModel->mode())))
        button->setChecked(true);
    const auto showPath = [this](QLabel* label, const std::optional<QUrl>& url) {
        // As the file list shows names: a name that is not text escaped.
        const QString path = url ? FileNameBytes::displayed(url->toLocalFile()) : QString();
        label->setText(url ? label->fontMetrics().elidedText(path, Qt::ElideMiddle,
                                                             std::max(label->width(), 200))
                           : QStringLiteral("—"));
        label->setToolTip(path);
        label->setEnabled(url.has_value());
    };
    showPath(m_firstPath, m_viewModel->firstURL());
    showPath(m_secondPath, m_viewModel->secondURL());
    m_includeHidden->setVisible(m_viewModel->mode() == CompareViewModel::Mode::folder);
    {
        const QSignalBlocker blocker(m_includeHidden);
        m_includeHidden->setChecked(m_viewModel->includeHidden());
    }
    refreshRunning();
}

void CompareView::refreshRunning()
{
    const bool running = m_viewModel->isRunning();
    for (QAbstractButton* button : m_modeGroup->buttons())
        button->setEnabled(!running);
    m_chooseFirst->setEnabled(!running);
    m_chooseSecond->setEnabled(!running);
    m_includeHidden->setEnabled(!running);
    m_progress->setVisible(running);
    m_progressText->setVisible(running);
    const QString path = m_viewModel->progressPath();
    m_progressText->setText(path.isEmpty() ? L10n::text("compare.comparing")
                                           : FileNameBytes::displayed(path));
    m_cancel->setVisible(running);
    m_run->setVisible(!running);
    m_run->setEnabled(m_viewModel->canRun());
}

void CompareView::refreshOutcome()
{
    using Kind = CompareViewModel::Outcome::Kind;
    const std::optional<CompareViewModel::Outcome>& outcome = m_viewModel->outcome();
    m_differences->clear();
    m_differences->setVisible(outcome && outcome->kind == Kind::folderDifferences);
    m_verdict->setVisible(outcome.has_value());
    if (!outcome)
        return;
    QPalette palette = m_verdict->palette();
    switch (outcome->kind) {
    case Kind::identical:
        m_verdict->setText(QStringLiteral("✓ ") + L10n::text("compare.result.identical"));
        palette.setColor(QPalette::WindowText, QColor(52, 199, 89));
        break;
    case Kind::fileDifferent:
        m_verdict->setText(QStringLiteral("⚠ ") + L10n::text("compare.result.file_different"));
        palette.setColor(QPalette::WindowText, QColor(255, 149, 0));
        break;
    case Kind::folderDifferences:
        m_verdict->setText(QStringLiteral("⚠ ")
                           + L10n::format(QStringLiteral("compare.result.diff_count"),
                                          {L10n::count(outcome->result.differences.size())}));
        palette.setColor(QPalette::WindowText, QColor(255, 149, 0));
        {
            QList<QTreeWidgetItem*> rows;
            rows.reserve(outcome->result.differences.size());
            QFont caption = m_differences->font();
            caption.setPointSizeF(caption.pointSizeF() * 0.85);
            const QColor secondary = palette.color(QPalette::PlaceholderText);
            for (const CompareDifference& difference : outcome->result.differences) {
                const QString shown = FileNameBytes::displayed(difference.relativePath);
                auto* row = new QTreeWidgetItem({shown, kindLabel(difference.kind)});
                row->setToolTip(0, shown);
                row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
                row->setFont(1, caption);
                row->setForeground(1, secondary);
                rows << row;
            }
            m_differences->addTopLevelItems(rows);
        }
        break;
    }
    m_verdict->setPalette(palette);
}

void CompareView::refreshError()
{
    const std::optional<QString>& message = m_viewModel->errorMessage();
    if (!message) {
        if (m_alert)
            m_alert->close();
        return;
    }
    if (m_alert)
        return;
    m_alert = new QMessageBox(QMessageBox::Warning, L10n::text("common.error"), *message,
                              QMessageBox::NoButton, this);
    m_alert->setObjectName(QStringLiteral("errorAlert"));
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->addButton(L10n::text("common.ok"), QMessageBox::RejectRole);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_alert, &QMessageBox::finished, this, [this] {
        m_alert = nullptr;
        m_viewModel->clearErrorMessage();
    });
    m_alert->open();
}
