#pragma once

#include "Domain/Models/FilePreviewKind.h"

#include <QUrl>
#include <QWidget>

// Previews one file by its kind: it picks the per-kind preview and hands it the file and its size
// limit (text: half the available height, at least 120 points; thumbnails: 300 points). It loads
// nothing itself. A new file always gets a new preview: build a new instance for it, and the old
// one's pending work is dropped with it. Main thread only.
class FilePreviewView : public QWidget {
    Q_OBJECT
public:
    FilePreviewView(FilePreviewKind kind, const QUrl& url, double availableHeight,
                    QWidget* parent = nullptr);

    FilePreviewKind kind() const { return m_kind; }
    const QUrl& url() const { return m_url; }
    QWidget* child() const { return m_child; }

    // max(120, availableHeight × 0.5).
    static int textHeight(double availableHeight);
    static constexpr int kThumbnailMaxHeight = 300;

private:
    FilePreviewKind m_kind;
    QUrl m_url;
    QWidget* m_child = nullptr;
};
