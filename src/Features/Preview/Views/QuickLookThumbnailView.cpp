#include "Features/Preview/Views/QuickLookThumbnailView.h"

#include "Infrastructure/Thumbnails/ContentThumbnailer.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"

#include <cmath>

QuickLookThumbnailView::QuickLookThumbnailView(const QUrl& url, int maxHeight, QWidget* parent)
    : DecodedPictureView(url, maxHeight / 2, parent)
{
    const double scale = IconThumbnailProvider::screenScale();
    const int maxPixel = int(std::lround(kThumbnailPoints * scale));
    decode([path = url.toLocalFile(), maxPixel, scale] {
        std::optional<QImage> image = ContentThumbnailer::make(path, maxPixel);
        if (image)
            image->setDevicePixelRatio(scale);
        return image;
    });
}
