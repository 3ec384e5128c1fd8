#pragma once

#include "Features/Preview/ViewModels/PreviewDecode.h"

#include <QUrl>
#include <QWidget>

class QVBoxLayout;

// A thumbnail of a file that has no preview of its own kind: the freedesktop thumbnail cache's
// picture when another program made one, else our own (a PDF's first page, an image), at 512
// points times the screen scale. Asked for at once, decoded off the main thread behind the decode
// gate; the file's icon when none can be made. One instance per file. Main thread only.
class QuickLookThumbnailView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kThumbnailPoints = 512;

    QuickLookThumbnailView(const QUrl& url, int maxHeight, QWidget* parent = nullptr);
    ~QuickLookThumbnailView() override;

    bool isLoaded() const { return m_loaded; }
    bool hasFailed() const { return m_failed; }

signals:
    void finished();

private:
    void setContent(QWidget* content);

    QUrl m_url;
    PreviewDecode::Wanted m_wanted = PreviewDecode::makeWanted();
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_loaded = false;
    bool m_failed = false;
};
