#include "Features/QuickLook/Views/QuickLookItemView.h"

#include "Common/UI/FileIcon.h"
#include "Domain/Models/FilePreviewKind.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/PreviewPlaceholders.h"
#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"
#include "Infrastructure/FileSystem/FileContentDetails.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Holds one preview at exactly its own size: a preview's preferred shape (a tall picture, a long
// page) never grows the panel; pictures are fitted and longer content scrolls in its own view.
class Stage : public QWidget {
public:
    using QWidget::QWidget;

    void setContent(QWidget* content)
    {
        delete m_content;
        m_content = content;
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_content)
            m_content->setGeometry(rect());
    }

private:
    QWidget* m_content = nullptr;
};

} // namespace

QuickLookItemView::QuickLookItemView(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_stage(new Stage(this))
    , m_caption(new QLabel(this))
{
    m_stage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stage, 1);
    layout->addWidget(m_caption);
    static_cast<Stage*>(m_stage)->setContent(PreviewPlaceholders::spinner(40, m_stage));
    MainThread::relay(BlockingWorkPool::run([url] {
        return read(url);
    })).then(this, [this](const Reading& reading) { show(reading); });
}

QuickLookItemView::Reading QuickLookItemView::read(const QUrl& url)
{
    Reading reading{FileItemReader::read(url, false), std::nullopt};
    if (reading.item.isDirectory)
        reading.entryCount = FileContentDetails::entryCount(url.toLocalFile());
    return reading;
}

void QuickLookItemView::show(const Reading& reading)
{
    m_item = reading.item;
    const FileItem& item = reading.item;
    QWidget* content = nullptr;
    // A preview of an item on a mount that stopped answering would only hold a thread there.
    const std::optional<FilePreviewKind> kind =
        PathProbe::isNotAnswering(item.url().toLocalFile()) ? std::nullopt : previewKind(item);
    if (kind) {
        // The text preview takes half of the height offered, as in the inspector: offered twice
        // the page, it fills it.
        m_preview = new FilePreviewView(*kind, item.url(), 2.0 * m_stage->height(), m_stage);
        if (*kind == FilePreviewKind::text) {
            m_preview->child()->setMinimumHeight(0);
            m_preview->child()->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        content = m_preview;
    } else {
        auto* icon = new QLabel(m_stage);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(FileIcon::icon(item).pixmap(96, 96));
        content = icon;
    }
    static_cast<Stage*>(m_stage)->setContent(content);

    QString detail;
    if (reading.entryCount)
        detail = L10n::format(QStringLiteral("quick_look.items %lld"),
                              {L10n::count(*reading.entryCount)});
    else if (item.size)
        detail = DataSizeText::format(*item.size);
    const QString kindText = RightSidebarInfoTab::kindDescription(item);
    m_caption->setText(detail.isEmpty() ? kindText : kindText + QStringLiteral(" — ") + detail);
    emit ready();
}

QString QuickLookItemView::caption() const
{
    return m_caption->text();
}
