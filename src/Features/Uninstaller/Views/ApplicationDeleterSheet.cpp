#include "Features/Uninstaller/Views/ApplicationDeleterSheet.h"

#include "Common/UI/FileIcon.h"
#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* plainLabel(const QString& text, int pointSize, QWidget* parent, bool secondary = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString elidedMiddle(const QLabel& label, const QString& text, int width)
{
    return label.fontMetrics().elidedText(text, Qt::ElideMiddle, width);
}

} // namespace

ApplicationDeleterSheet::ApplicationDeleterSheet(ApplicationDeleterViewModel* viewModel,
                                                 Completion onComplete,
                                                 std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent)
    , m_viewModel(viewModel)
    , m_onComplete(std::move(onComplete))
    , m_onCancel(std::move(onCancel))
{
    m_viewModel->setParent(this);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L10n::text("app_deleter.title"));
    setMinimumSize(520, 380);
    resize(620, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = plainLabel(L10n::text("app_deleter.title"), 13, this);
    QFont headerFont = header->font();
    headerFont.setWeight(QFont::DemiBold);
    header->setFont(headerFont);
    header->setAlignment(Qt::AlignCenter);
    header->setContentsMargins(0, 12, 0, 12);
    column->addWidget(header);
    column->addWidget(divider(this));

    m_content = new QStackedWidget(this);
    auto* loading = new QProgressBar(m_content);
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setMaximumWidth(120);
    auto* loadingPage = new QWidget(m_content);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(loading, 0, Qt::AlignCenter);
    auto* empty = plainLabel(L10n::text("app_deleter.empty"), 13, m_content, true);
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setContentsMargins(24, 0, 24, 0);
    empty->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_emptyText = empty;
    auto* scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    scroll->setWidget(m_rows);
    m_content->addWidget(loadingPage);
    m_content->addWidget(empty);
    m_content->addWidget(scroll);
    column->addWidget(m_content, 1);

    // Manual-removal notice.
    m_manualBanner = new QWidget(this);
    m_manualBanner->setObjectName(QStringLiteral("manualBanner"));
    m_manualBanner->setAutoFillBackground(true);
    {
        QPalette palette = m_manualBanner->palette();
        palette.setColor(QPalette::Window, QColor(255, 149, 0, 20));
        m_manualBanner->setPalette(palette);
        auto* row = new QHBoxLayout(m_manualBanner);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(8);
        auto* icon = new QLabel(m_manualBanner);
        icon->setPixmap(SymbolIcon::icon(QStringLiteral("info.circle")).pixmap(14, 14));
        row->addWidget(icon, 0, Qt::AlignTop);
        m_manualText = plainLabel(QString(), 11, m_manualBanner, true);
        m_manualText->setWordWrap(true);
        row->addWidget(m_manualText, 1);
    }
    column->addWidget(m_manualBanner);

    // Failures.
    m_failuresBanner = new QWidget(this);
    m_failuresBanner->setObjectName(QStringLiteral("failuresBanner"));
    m_failuresBanner->setAutoFillBackground(true);
    {
        QPalette palette = m_failuresBanner->palette();
        palette.setColor(QPalette::Window, QColor(255, 59, 48, 20));
        m_failuresBanner->setPalette(palette);
        auto* lines = new QVBoxLayout(m_failuresBanner);
        lines->setContentsMargins(16, 8, 16, 8);
        lines->setSpacing(4);
        m_failuresHeadline = plainLabel(QString(), 11, m_failuresBanner);
        m_failuresHeadline->setObjectName(QStringLiteral("failuresHeadline"));
        QFont font = m_failuresHeadline->font();
        font.setWeight(QFont::DemiBold);
        m_failuresHeadline->setFont(font);
        QPalette red = m_failuresHeadline->palette();
        red.setColor(QPalette::WindowText, QColor(255, 59, 48));
        m_failuresHeadline->setPalette(red);
        lines->addWidget(m_failuresHeadline);
        for (int i = 0; i < 3; ++i) {
            QLabel* line = plainLabel(QString(), 11, m_failuresBanner, true);
            line->setObjectName(QStringLiteral("failureLine"));
            m_failureLines << line;
            lines->addWidget(line);
        }
    }
    column->addWidget(m_failuresBanner);
    column->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    m_uncheckHint = plainLabel(L10n::text("app_deleter.uncheck_hint"), 11, this, true);
    m_uncheckHint->setObjectName(QStringLiteral("uncheckHint"));
    // It may carry a notice of a sentence or two in place of the hint.
    m_uncheckHint->setWordWrap(true);
    footer->addWidget(m_uncheckHint, 1);
    auto* cancel = new QPushButton(L10n::text("app_deleter.cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ApplicationDeleterSheet::reject);
    m_confirm = new QPushButton(L10n::text("app_deleter.move_to_trash"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    auto* confirmLayout = new QHBoxLayout(m_confirm);
    confirmLayout->setContentsMargins(4, 0, 4, 0);
    m_confirmProgress = new QProgressBar(m_confirm);
    m_confirmProgress->setRange(0, 0);
    m_confirmProgress->setTextVisible(false);
    m_confirmProgress->setMaximumHeight(8);
    confirmLayout->addWidget(m_confirmProgress);
    connect(m_confirm, &QPushButton::clicked, this, &ApplicationDeleterSheet::confirmTrash);
    footer->addWidget(cancel);
    footer->addWidget(m_confirm);
    column->addLayout(footer);

    connect(m_viewModel, &ApplicationDeleterViewModel::candidatesChanged, this,
            &ApplicationDeleterSheet::rebuildRows);
    connect(m_viewModel, &ApplicationDeleterViewModel::checkedChanged, this,
            &ApplicationDeleterSheet::refreshChecks);
    for (auto signal : {&ApplicationDeleterViewModel::isLoadingChanged,
                        &ApplicationDeleterViewModel::isDeletingChanged})
        connect(m_viewModel, signal, this, &ApplicationDeleterSheet::refreshState);
    for (auto signal : {&ApplicationDeleterViewModel::failuresChanged,
                        &ApplicationDeleterViewModel::manualNoticeChanged})
        connect(m_viewModel, signal, this, &ApplicationDeleterSheet::refreshBanners);
    rebuildRows();
    refreshBanners();
}

QWidget* ApplicationDeleterSheet::makeRow(const ApplicationDeleterCandidate& candidate)
{
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("candidateRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    auto* check = new QCheckBox(row);
    check->setObjectName(QStringLiteral("candidateCheck"));
    check->setChecked(m_viewModel->isChecked(candidate.url));
    const QUrl url = candidate.url;
    m_checks.insert(url, check);
    connect(check, &QCheckBox::toggled, this,
            [this, url](bool checked) { m_viewModel->setChecked(url, checked); });
    layout->addWidget(check);
    const QFileInfo info(candidate.url.toLocalFile());
    auto* icon = new QLabel(row);
    // The icon the file list gives the item, read by its bytes whatever its name.
    icon->setPixmap(
        FileIcon::icon(FileItemReader::read(url, false, FileItemReader::Launchers::skip))
            .pixmap(32, 32));
    layout->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = plainLabel(QString(), 13, row);
    name->setObjectName(QStringLiteral("candidateName"));
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    // Names and paths as the file list shows them: a name that is not text escaped.
    const QString fileName = FileNameBytes::displayed(info.fileName());
    name->setText(elidedMiddle(
        *name, candidate.name.isEmpty() ? fileName : FileNameBytes::displayed(candidate.name),
        360));
    name->setToolTip(candidate.name.isEmpty() ? QString() : fileName);
    // The path with the file's own name whole: an AppImage and its launcher carry one name and
    // are told apart only by it.
    auto* where = plainLabel(QString(), 11, row, true);
    where->setObjectName(QStringLiteral("candidatePath"));
    const QString ownName = u'/' + fileName;
    const int folderWidth = std::max(40, 360 - where->fontMetrics().horizontalAdvance(ownName));
    where->setText(elidedMiddle(*where, FileNameBytes::displayed(info.absolutePath()), folderWidth)
                   + ownName);
    where->setToolTip(FileNameBytes::displayed(info.absoluteFilePath()));
    names->addWidget(name);
    names->addWidget(where);
    layout->addLayout(names, 1);
    layout->addSpacing(8);
    auto* size = plainLabel(candidate.sizeBytes >= 1 ? DataSizeText::format(candidate.sizeBytes)
                                                     : QStringLiteral("—"),
                            12, row, true);
    size->setObjectName(QStringLiteral("sizeText"));
    QFont sizeFont = size->font();
    sizeFont.setStyleHint(QFont::Monospace);
    size->setFont(sizeFont);
    layout->addWidget(size);
    return row;
}

void ApplicationDeleterSheet::refreshChecks()
{
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it) {
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(m_viewModel->isChecked(it.key()));
    }
    refreshState();
}

void ApplicationDeleterSheet::rebuildRows()
{
    m_checks.clear();
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ApplicationDeleterCandidate>& candidates = m_viewModel->candidates();
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        m_rowsLayout->addWidget(makeRow(candidates[i]));
        if (i + 1 < candidates.size()) {
            auto* holder = new QWidget(m_rows);
            auto* margin = new QHBoxLayout(holder);
            margin->setContentsMargins(16, 0, 16, 0);
            margin->addWidget(divider(holder));
            holder->setObjectName(QStringLiteral("rowDivider"));
            m_rowsLayout->addWidget(holder);
        }
    }
    m_rowsLayout->addStretch(1);
    refreshState();
}

void ApplicationDeleterSheet::refreshState()
{
    m_emptyText->setText(m_viewModel->ownerNotice().value_or(L10n::text("app_deleter.empty")));
    if (m_viewModel->isLoading())
        m_content->setCurrentIndex(0);
    else if (m_viewModel->candidates().isEmpty())
        m_content->setCurrentIndex(1);
    else
        m_content->setCurrentIndex(2);
    // Nothing to untick when the sheet only explains why nothing can be removed; beside a list,
    // a notice (a launcher that goes alone) takes the hint's place.
    m_uncheckHint->setVisible(m_content->currentIndex() == 2);
    m_uncheckHint->setText(
        m_viewModel->ownerNotice().value_or(L10n::text("app_deleter.uncheck_hint")));
    const bool deleting = m_viewModel->isDeleting();
    m_confirm->setText(deleting ? QString() : L10n::text("app_deleter.move_to_trash"));
    m_confirmProgress->setVisible(deleting);
    m_confirm->setEnabled(!deleting && !m_viewModel->checkedCandidates().isEmpty());
}

void ApplicationDeleterSheet::refreshBanners()
{
    const std::optional<QString>& notice = m_viewModel->manualNotice();
    m_manualBanner->setVisible(notice.has_value());
    m_manualText->setText(notice.value_or(QString()));
    const QList<ApplicationDeleterViewModel::Failure>& failures = m_viewModel->failures();
    m_failuresBanner->setVisible(!failures.isEmpty());
    m_failuresHeadline->setText(L10n::format(QStringLiteral("app_deleter.error.partial_failure"),
                                             {QString::number(failures.size())}));
    for (qsizetype i = 0; i < m_failureLines.size(); ++i) {
        QLabel* line = m_failureLines[i];
        line->setVisible(i < failures.size());
        if (i < failures.size()) {
            const QString text = L10n::format(
                QStringLiteral("• %@ — %@"),
                {FileNameBytes::displayed(QFileInfo(failures[i].url.toLocalFile()).fileName()),
                 failures[i].message});
            line->setText(elidedMiddle(*line, text, 560));
        }
    }
}

void ApplicationDeleterSheet::confirmTrash()
{
    if (!m_confirm->isEnabled())
        return;
    // The run outlives the sheet: its end still reaches the presenter after a cancel.
    const Completion onComplete = m_onComplete;
    m_viewModel->performTrash().then(
        MainThread::continuationContext(),
        [onComplete](const ApplicationDeleterViewModel::TrashRun& run) {
            if (onComplete)
                onComplete(run);
        });
}

void ApplicationDeleterSheet::reject()
{
    if (m_onCancel)
        m_onCancel();
}

void ApplicationDeleterSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    m_viewModel->load();
}
