#include "Features/RightSidebar/Views/MultiSelectionStatsView.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Common/UI/AppFont.h"
#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/Localization.h"
#include "Features/FileProperties/Views/FilePropertiesView.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

const QString& fontSizeKey = Setting::rightSidebarFontSize.key;

QProgressBar* smallSpinner(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(40, 6);
    return bar;
}

QLabel* plain(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A symbol and a count text side by side.
QWidget* countLabel(const QString& symbol, QLabel*& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(row);
    icon->setPixmap(SymbolIcon::icon(symbol).pixmap(14, 14));
    text = plain(row);
    layout->addWidget(icon);
    layout->addWidget(text);
    return row;
}

} // namespace

MultiSelectionStatsView::MultiSelectionStatsView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new QWidget(this);
    auto* spinnerLayout = new QHBoxLayout(m_spinner);
    spinnerLayout->setContentsMargins(0, 8, 0, 8);
    spinnerLayout->addWidget(smallSpinner(m_spinner), 0, Qt::AlignCenter);
    layout->addWidget(m_spinner);

    m_figures = new QWidget(this);
    auto* figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 4, 0, 0);
    figures->setSpacing(12);
    auto* symbol = new QLabel(m_figures);
    symbol->setPixmap(SymbolIcon::icon(QStringLiteral("doc.on.doc")).pixmap(56, 56));
    symbol->setAlignment(Qt::AlignCenter);
    figures->addWidget(symbol);
    m_items = plain(m_figures);
    m_items->setAlignment(Qt::AlignCenter);
    m_items->setWordWrap(true);
    figures->addWidget(m_items);

    auto* details = new QVBoxLayout;
    details->setSpacing(8);
    auto* breakdown = new QHBoxLayout;
    breakdown->setSpacing(12);
    m_files = countLabel(QStringLiteral("doc"), m_filesText, m_figures);
    m_folders = countLabel(QStringLiteral("folder"), m_foldersText, m_figures);
    breakdown->addWidget(m_files);
    breakdown->addWidget(m_folders);
    breakdown->addStretch(1);
    details->addLayout(breakdown);
    auto* divider = new QFrame(m_figures);
    divider->setFrameShape(QFrame::HLine);
    details->addWidget(divider);
    auto* size = new QVBoxLayout;
    size->setSpacing(2);
    m_totalLabel = plain(m_figures);
    m_totalLabel->setText(L10n::text("right_sidebar.multi.total_size"));
    m_totalLabel->setForegroundRole(QPalette::PlaceholderText);
    size->addWidget(m_totalLabel);
    m_total = plain(m_figures);
    m_total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    size->addWidget(m_total);
    m_computing = new QWidget(m_figures);
    auto* computing = new QHBoxLayout(m_computing);
    computing->setContentsMargins(0, 0, 0, 0);
    computing->setSpacing(6);
    computing->addWidget(smallSpinner(m_computing));
    m_computingText = plain(m_computing);
    m_computingText->setText(L10n::text("right_sidebar.multi.computing"));
    m_computingText->setForegroundRole(QPalette::PlaceholderText);
    computing->addWidget(m_computingText);
    computing->addStretch(1);
    size->addWidget(m_computing);
    m_unreadable = plain(m_figures);
    m_unreadable->setWordWrap(true);
    m_unreadable->setForegroundRole(QPalette::PlaceholderText);
    size->addWidget(m_unreadable);
    details->addLayout(size);
    figures->addLayout(details);
    layout->addWidget(m_figures);

    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == AppFont::familyKey || key == fontSizeKey)
            applyFonts();
    });
    applyFonts();
    setStats(std::nullopt);
}

void MultiSelectionStatsView::setStats(const std::optional<SelectionStats>& stats)
{
    m_spinner->setVisible(!stats);
    m_figures->setVisible(stats.has_value());
    if (!stats)
        return;
    m_items->setText(L10n::format(QStringLiteral("right_sidebar.multi.items %lld"),
                                  {L10n::count(stats->itemCount)}));
    m_files->setVisible(stats->fileCount >= 1);
    m_filesText->setText(L10n::format(QStringLiteral("right_sidebar.multi.files %lld"),
                                      {L10n::count(stats->fileCount)}));
    m_folders->setVisible(stats->folderCount >= 1);
    m_foldersText->setText(L10n::format(QStringLiteral("right_sidebar.multi.folders %lld"),
                                        {L10n::count(stats->folderCount)}));
    m_total->setText(FilePropertiesView::sizeString(stats->totalBytes));
    m_computing->setVisible(stats->isComputingFolders);
    m_unreadable->setVisible(stats->unreadableFolderCount > 0);
    m_unreadable->setText(L10n::format(QStringLiteral("right_sidebar.multi.unreadable %lld"),
                                       {L10n::count(stats->unreadableFolderCount)}));
}

void MultiSelectionStatsView::applyFonts()
{
    const QString family = m_defaults.string(AppFont::familyKey);
    const double size = UserSetting::number(Setting::rightSidebarFontSize, m_defaults);
    m_items->setFont(AppFont::font(family, size, QFont::DemiBold));
    for (QLabel* label : {m_filesText, m_foldersText})
        label->setFont(AppFont::font(family, size - 1, QFont::Normal));
    for (QLabel* label : {m_totalLabel, m_computingText, m_unreadable})
        label->setFont(AppFont::font(family, size - 3, QFont::Normal));
    QFont total;
    total.setPointSizeF(std::max(6.0, size - 2));
    m_total->setFont(total);
}

QString MultiSelectionStatsView::itemsText() const
{
    return m_items->text();
}

QString MultiSelectionStatsView::breakdownText() const
{
    QStringList parts;
    if (!m_files->isHidden())
        parts << m_filesText->text();
    if (!m_folders->isHidden())
        parts << m_foldersText->text();
    return parts.join(QStringLiteral(", "));
}

QString MultiSelectionStatsView::totalText() const
{
    return m_total->text();
}

bool MultiSelectionStatsView::isComputingShown() const
{
    return !m_figures->isHidden() && !m_computing->isHidden();
}

bool MultiSelectionStatsView::isSpinnerOnly() const
{
    return !m_spinner->isHidden() && m_figures->isHidden();
}
