#pragma once

#include "Features/Preview/Views/DecodedPictureView.h"

// A thumbnail of a file that has no preview of its own kind: the freedesktop thumbnail cache's
// picture when another program made one, else our own (a PDF's first page, an image), else one
// the desktop's thumbnailers make (waited for at most their time limit), at 512 points times the
// screen scale, asked for at once. One instance per file. Main thread only.
class QuickLookThumbnailView : public DecodedPictureView {
    Q_OBJECT
public:
    static constexpr double kThumbnailPoints = 512;

    QuickLookThumbnailView(const QUrl& url, int maxHeight, QWidget* parent = nullptr);
};
