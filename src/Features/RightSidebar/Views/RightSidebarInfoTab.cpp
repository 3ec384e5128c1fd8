#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Common/UI/AppFont.h"
#include "Common/UI/FileIcon.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/UI/WrappedTextView.h"
#include "Domain/Models/FilePreviewKind.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/FilePropertiesView.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/RightSidebar/ViewModels/SelectionStatsLoader.h"
#include "Features/RightSidebar/Views/MultiSelectionStatsView.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 14;

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Pictures, pages, videos and document thumbnails run from edge to edge; text, audio and cloud
// thumbnails keep the tab's margins.
bool edgeToEdge(FilePreviewKind kind)
{
    switch (kind) {
    case FilePreviewKind::image:
    case FilePreviewKind::pdf:
    case FilePreviewKind::video:
    case FilePreviewKind::documentThumbnail:
        return true;
    default:
        return false;
    }
}

} // namespace

RightSidebarInfoTab::RightSidebarInfoTab(FilePropertiesLoader& loader,
                                         SelectionStatsLoader& statsLoader, UserDefaults& defaults,
                                         QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
    , m_statsLoader(statsLoader)
    , m_pages(new QStackedWidget(this))
    , m_stats(new MultiSelectionStatsView(defaults, this))
    , m_single(new QWidget(this))
    , m_name(new WrappedTextView(this))
    , m_kind(new QLabel(this))
    , m_propertiesStack(new QStackedWidget(this))
    , m_properties(new FilePropertiesView(true, defaults, this))
    , m_convertBlock(new QWidget(this))
    , m_convert(new QPushButton(this))
    , m_defaults(defaults)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto* none = new QWidget(m_pages);
    auto* noneLayout = new QVBoxLayout(none);
    noneLayout->setContentsMargins(kMargin, kMargin + 30, kMargin, kMargin);
    auto* note = new QLabel(L10n::text("right_sidebar.no_selection"), none);
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignHCenter);
    note->setForegroundRole(QPalette::PlaceholderText);
    noneLayout->addWidget(note);
    noneLayout->addStretch(1);
    m_pages->addWidget(none);

    auto* multi = new QWidget(m_pages);
    auto* multiLayout = new QVBoxLayout(multi);
    multiLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_stats->setParent(multi);
    multiLayout->addWidget(m_stats);
    multiLayout->addStretch(1);
    m_pages->addWidget(multi);

    auto* singleLayout = new QVBoxLayout(m_single);
    singleLayout->setContentsMargins(0, kMargin, 0, kMargin);
    singleLayout->setSpacing(12);
    m_headerLayout = new QVBoxLayout;
    m_headerLayout->setSpacing(8);
    singleLayout->addLayout(m_headerLayout);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(kMargin, 0, kMargin, 0);
    texts->setSpacing(8);
    m_name->setParent(m_single);
    m_name->setTextAlignment(Qt::AlignHCenter);
    texts->addWidget(m_name);
    m_kind->setParent(m_single);
    m_kind->setTextFormat(Qt::PlainText);
    m_kind->setWordWrap(true);
    m_kind->setAlignment(Qt::AlignHCenter);
    m_kind->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_kind);
    texts->addWidget(divider(m_single));
    m_propertiesStack->setParent(m_single);
    auto* spinnerRow = new QWidget(m_propertiesStack);
    auto* spinnerLayout = new QHBoxLayout(spinnerRow);
    spinnerLayout->setContentsMargins(0, 8, 0, 8);
    auto* spinner = new QProgressBar(spinnerRow);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 6);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_propertiesStack->addWidget(spinnerRow);
    m_properties->setParent(m_propertiesStack);
    m_propertiesStack->addWidget(m_properties);
    texts->addWidget(m_propertiesStack);
    m_convertBlock->setParent(m_single);
    auto* convertLayout = new QVBoxLayout(m_convertBlock);
    convertLayout->setContentsMargins(0, 0, 0, 0);
    convertLayout->addWidget(divider(m_convertBlock));
    m_convert->setParent(m_convertBlock);
    m_convert->setText(L10n::text("image_convert.sidebar.button"));
    m_convert->setIcon(SymbolIcon::icon(QStringLiteral("wand.and.stars")));
    convertLayout->addSpacing(4);
    convertLayout->addWidget(m_convert);
    texts->addWidget(m_convertBlock);
    singleLayout->addLayout(texts);
    singleLayout->addStretch(1);
    m_pages->addWidget(m_single);

    m_properties->setToggleHandler(
        [this](const FileAttributeToggle& toggle) { m_loader.apply(toggle); });
    connect(&m_loader, &FilePropertiesLoader::attributesChanged, this,
            &RightSidebarInfoTab::followProperties);
    connect(&m_loader, &FilePropertiesLoader::errorMessageChanged, this,
            [this] { m_properties->setErrorMessage(m_loader.errorMessage()); });
    connect(&m_loader, &FilePropertiesLoader::isMeasuringChanged, this,
            [this] { m_properties->setSizePending(m_loader.isMeasuring()); });
    connect(&m_statsLoader, &SelectionStatsLoader::statsChanged, this,
            [this] { m_stats->setStats(m_statsLoader.stats()); });
    connect(m_convert, &QPushButton::clicked, this, [this] {
        if (m_model && m_item)
            m_model->requestImageConvert({m_item->url()});
    });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == AppFont::familyKey || key == Setting::rightSidebarFontSize.key)
            m_name->setFont(AppFont::font(
                m_defaults.string(AppFont::familyKey),
                UserSetting::number(Setting::rightSidebarFontSize, m_defaults), QFont::DemiBold));
    });
    m_name->setFont(AppFont::font(m_defaults.string(AppFont::familyKey),
                                  UserSetting::number(Setting::rightSidebarFontSize, m_defaults),
                                  QFont::DemiBold));
}

void RightSidebarInfoTab::showSelection(const QList<FileItem>& selectedItems,
                                        FileListViewModel* model, double availableHeight)
{
    m_model = model;
    if (selectedItems.size() >= 2) {
        m_item.reset();
        m_stats->setStats(m_statsLoader.stats());
        setPage(1);
        return;
    }
    if (selectedItems.isEmpty() || !model) {
        m_item.reset();
        buildHeader(FileItem{}, 0);
        setPage(0);
        return;
    }
    const FileItem& item = selectedItems.first();
    const bool sameFile = m_item && m_item->url() == item.url();
    m_item = item;
    if (!sameFile)
        buildHeader(item, availableHeight);
    m_name->setText(item.displayName());
    m_kind->setText(kindDescription(item));
    m_convertBlock->setVisible(canConvert(item, model));
    followProperties();
    setPage(2);
}

void RightSidebarInfoTab::setPage(int index)
{
    // Only the page on show takes room: a short page is not stretched to the tallest one.
    for (int page = 0; page < m_pages->count(); ++page)
        m_pages->widget(page)->setSizePolicy(
            QSizePolicy::Preferred, page == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_pages->setCurrentIndex(index);
    m_pages->adjustSize();
}

void RightSidebarInfoTab::buildHeader(const FileItem& item, double availableHeight)
{
    // The old preview goes with its pending work; the new file gets a new one.
    if (m_picture) {
        m_headerLayout->removeWidget(m_picture);
        m_picture->deleteLater();
    }
    m_picture = nullptr;
    m_preview = nullptr;
    if (item.url().isEmpty())
        return;
    auto* holder = new QWidget(m_single);
    auto* holderLayout = new QVBoxLayout(holder);
    // A preview of an item on a mount that stopped answering would only hold a thread there.
    const std::optional<FilePreviewKind> kind =
        PathProbe::isNotAnswering(item.url().toLocalFile()) ? std::nullopt : previewKind(item);
    if (kind) {
        const int margin = edgeToEdge(*kind) ? 0 : kMargin;
        holderLayout->setContentsMargins(margin, 0, margin, 0);
        m_preview = new FilePreviewView(*kind, item.url(), availableHeight, holder);
        holderLayout->addWidget(m_preview);
    } else {
        holderLayout->setContentsMargins(kMargin, 0, kMargin, 0);
        auto* icon = new QLabel(holder);
        icon->setPixmap(FileIcon::icon(item).pixmap(96, 96));
        icon->setAlignment(Qt::AlignCenter);
        holderLayout->addWidget(icon);
    }
    m_picture = holder;
    m_headerLayout->addWidget(holder);
}

void RightSidebarInfoTab::followProperties()
{
    const std::optional<FileAttributes>& attributes = m_loader.attributes();
    // The previous item's properties are never shown under the new item's header.
    if (!m_item || !attributes || attributes->url != m_item->url()) {
        m_propertiesStack->setCurrentIndex(0);
        return;
    }
    m_properties->setAttributes(*attributes);
    m_propertiesStack->setCurrentWidget(m_properties);
}

QString RightSidebarInfoTab::kindDescription(const FileItem& item)
{
    if (item.isDirectory)
        return L10n::text("right_sidebar.kind.folder");
    if (item.contentType) {
        const QString comment = QMimeDatabase().mimeTypeForName(*item.contentType).comment();
        if (!comment.isEmpty())
            return comment;
    }
    return L10n::text("right_sidebar.kind.file");
}

bool RightSidebarInfoTab::canConvert(const FileItem& item, const FileListViewModel* model)
{
    if (!item.contentType || !item.contentType->startsWith(QStringLiteral("image/")))
        return false;
    if (!model || model->search().isActive())
        return false;
    return item.url().adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash)
           == model->currentURL().adjusted(QUrl::StripTrailingSlash);
}

QString RightSidebarInfoTab::shownName() const
{
    return m_name->text();
}

QString RightSidebarInfoTab::shownKind() const
{
    return m_kind->text();
}

QString RightSidebarInfoTab::shownPage() const
{
    const int index = m_pages->currentIndex();
    return index == 0   ? QStringLiteral("none")
           : index == 1 ? QStringLiteral("multi")
                        : QStringLiteral("single");
}
