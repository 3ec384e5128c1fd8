#include "Features/Preview/Views/ImagePreviewView.h"

#include "Features/Preview/Views/PreviewPlaceholders.h"
#include "Features/Preview/Views/ScaledPictureView.h"
#include "Infrastructure/QuickLook/FilePreviewService.h"

#include <QTimer>
#include <QVBoxLayout>

ImagePreviewView::ImagePreviewView(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setContent(PreviewPlaceholders::spinner(120, this));
    QTimer::singleShot(100, this, &ImagePreviewView::start);
}

ImagePreviewView::~ImagePreviewView()
{
    m_wanted->store(false);
}

void ImagePreviewView::start()
{
    PreviewDecode::run(m_wanted, [url = m_url] {
        return FilePreviewService::imageThumbnail(url, kMaxPixel);
    }).then(this, [this](const std::optional<QImage>& image) {
        if (image) {
            m_loaded = true;
            setContent(new ScaledPictureView(*image, this));
        } else {
            m_failed = true;
            setContent(PreviewPlaceholders::fileIcon(m_url, this));
        }
        emit finished();
    });
}

void ImagePreviewView::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
}
