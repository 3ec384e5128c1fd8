#include "Features/Preview/Views/FilePreviewView.h"

#include "Features/Preview/ViewModels/AudioPreviewController.h"
#include "Features/Preview/Views/AudioPreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/Preview/Views/MediaPreviews.h"
#include "Features/Preview/Views/QuickLookThumbnailView.h"
#include "Features/Preview/Views/TextPreviewView.h"

#include <QVBoxLayout>

#include <cmath>

FilePreviewView::FilePreviewView(FilePreviewKind kind, const QUrl& url, double availableHeight,
                                 QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_url(url)
{
    switch (kind) {
    case FilePreviewKind::image:
        m_child = new ImagePreviewView(url, this);
        break;
    case FilePreviewKind::pdf:
        m_child = MediaPreviews::makePdfView(url, this);
        break;
    case FilePreviewKind::text:
        m_child = new TextPreviewView(url, textHeight(availableHeight), this);
        break;
    case FilePreviewKind::video:
        m_child = MediaPreviews::makeVideoView(url, this);
        break;
    case FilePreviewKind::audio:
        m_child = new AudioPreviewView(
            url, new AudioPreviewController(&MediaPreviews::makeAudioPlayer), this);
        break;
    case FilePreviewKind::cloudThumbnail:
    case FilePreviewKind::documentThumbnail:
        m_child = new QuickLookThumbnailView(url, kThumbnailMaxHeight, this);
        break;
    }
    // Without the media library a PDF or video still shows its thumbnail.
    if (!m_child)
        m_child = new QuickLookThumbnailView(url, kThumbnailMaxHeight, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_child);
}

int FilePreviewView::textHeight(double availableHeight)
{
    return int(std::lround(std::max(120.0, availableHeight * 0.5)));
}
