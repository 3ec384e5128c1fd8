#pragma once

#include "Features/Preview/ViewModels/AudioPlayer.h"

#include <QUrl>

#include <memory>

class QWidget;

// What the media library (libtessaplume-media) hands the app: makers of the PDF and video views
// and of the audio player. The library is loaded on first use, so that Qt's PDF and multimedia
// libraries and the sound server's client stay out of start-up.
struct MediaPreviewEntries {
    QWidget* (*pdfView)(const QUrl& url, QWidget* parent);
    QWidget* (*videoView)(const QUrl& url, QWidget* parent);
    std::unique_ptr<AudioPlayer> (*audioPlayer)(const QUrl& url);
};

// The library's one exported symbol, resolved by name.
#define TESSAPLUME_MEDIA_ENTRY_SYMBOL "tessaplumeMediaPreviewEntries"
extern "C" const MediaPreviewEntries* tessaplumeMediaPreviewEntries();
