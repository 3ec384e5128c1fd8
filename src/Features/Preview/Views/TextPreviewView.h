#pragma once

#include "Domain/Models/TextHeadPreview.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QStackedLayout;

// The head of a text file (64 KiB, 400 lines, 1000 characters a line) as plain, selectable,
// monospaced text in a box of fixed height, with a note when something was left out. Read by the
// preview service 0.1 s after the preview appears; a spinner shows only when reading takes longer
// than 0.3 s. "preview.unavailable" for a file that cannot be read. One instance per file.
// Main thread only.
class TextPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 65536;
    static constexpr int kMaxLines = 400;
    static constexpr int kMaxLineLength = 1000;

    TextPreviewView(const QUrl& url, int height, QWidget* parent = nullptr);

    const std::optional<TextHeadPreview>& preview() const { return m_preview; }
    bool hasFailed() const { return m_failed; }
    bool isSpinnerShown() const { return m_spinnerShown; }
    // The text shown, lines joined with line feeds.
    QString shownText() const;

signals:
    void finished();

private:
    void start();
    void apply(const std::optional<TextHeadPreview>& preview);

    QUrl m_url;
    QStackedLayout* m_pages;
    QWidget* m_loading;
    std::optional<TextHeadPreview> m_preview;
    bool m_failed = false;
    bool m_spinnerShown = false;
    QString m_shown;
};
