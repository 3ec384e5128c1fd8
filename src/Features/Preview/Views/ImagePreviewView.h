#pragma once

#include "Features/Preview/ViewModels/PreviewDecode.h"

#include <QUrl>
#include <QWidget>

class QVBoxLayout;

// A downscaled picture of one image file (at most 1024 pixels on its long side), decoded off the
// main thread 0.1 s after the preview appears, so images passed over quickly are never decoded.
// A spinner until then; the file's icon when no picture can be made. One instance per file: the
// dispatcher makes a new one for every file, and a late result of a preview that went away is
// dropped. Main thread only.
class ImagePreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPixel = 1024;

    explicit ImagePreviewView(const QUrl& url, QWidget* parent = nullptr);
    ~ImagePreviewView() override;

    bool isLoaded() const { return m_loaded; }
    bool hasFailed() const { return m_failed; }

signals:
    void finished();

private:
    void start();
    void setContent(QWidget* content);

    QUrl m_url;
    PreviewDecode::Wanted m_wanted = PreviewDecode::makeWanted();
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_loaded = false;
    bool m_failed = false;
};
