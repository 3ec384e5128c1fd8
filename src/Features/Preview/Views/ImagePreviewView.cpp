#include "Features/Preview/Views/ImagePreviewView.h"

#include "Infrastructure/QuickLook/FilePreviewService.h"

#include <QTimer>

ImagePreviewView::ImagePreviewView(const QUrl& url, QWidget* parent)
    : DecodedPictureView(url, 120, parent)
{
    QTimer::singleShot(100, this, [this] {
        decode([url = this->url()] { return FilePreviewService::imageThumbnail(url, kMaxPixel); });
    });
}
