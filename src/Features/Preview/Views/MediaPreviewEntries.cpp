#include "Features/Preview/Views/MediaPreviewEntries.h"

#include "Features/Preview/Views/MediaAudioPlayer.h"
#include "Features/Preview/Views/PDFPreviewView.h"
#include "Features/Preview/Views/VideoPreviewView.h"

extern "C" __attribute__((visibility("default"))) const MediaPreviewEntries*
tessaplumeMediaPreviewEntries()
{
    static const MediaPreviewEntries entries{
        [](const QUrl& url, QWidget* parent) -> QWidget* {
            return new PDFPreviewView(url, parent);
        },
        [](const QUrl& url, QWidget* parent) -> QWidget* {
            return new VideoPreviewView(url, parent);
        },
        &MediaAudioPlayer::make,
    };
    return &entries;
}
