#pragma once

#include "Features/Preview/Views/DecodedPictureView.h"

// A downscaled picture of one image file (at most 1024 pixels on its long side), decoded 0.1 s
// after the preview appears, so images passed over quickly are never decoded. One instance per
// file: the dispatcher makes a new one for every file. Main thread only.
class ImagePreviewView : public DecodedPictureView {
    Q_OBJECT
public:
    static constexpr int kMaxPixel = 1024;

    explicit ImagePreviewView(const QUrl& url, QWidget* parent = nullptr);
};
