#include "Features/Preview/Views/QuickLookThumbnailView.h"

#include "Features/Preview/Views/PreviewPlaceholders.h"
#include "Features/Preview/Views/ScaledPictureView.h"
#include "Infrastructure/Thumbnails/ContentThumbnailer.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"

#include <QVBoxLayout>

#include <cmath>

QuickLookThumbnailView::QuickLookThumbnailView(const QUrl& url, int maxHeight, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setContent(PreviewPlaceholders::spinner(maxHeight / 2, this));
    const double scale = IconThumbnailProvider::screenScale();
    const int maxPixel = int(std::lround(kThumbnailPoints * scale));
    PreviewDecode::run(m_wanted, [path = url.toLocalFile(), maxPixel, scale] {
        std::optional<QImage> image = ContentThumbnailer::make(path, maxPixel);
        if (image)
            image->setDevicePixelRatio(scale);
        return image;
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

QuickLookThumbnailView::~QuickLookThumbnailView()
{
    m_wanted->store(false);
}

void QuickLookThumbnailView::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
}
