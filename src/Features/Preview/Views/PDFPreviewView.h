#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class AspectRatioFrame;
class QPdfDocument;
class QVBoxLayout;

// A PDF document, pages one below the other, fitted to the width; the area takes the first page's
// shape (width to height). The document is opened off the main thread
// 0.1 s after the preview appears; a spinner shows until then, and stays for a file that is no
// readable PDF. One instance per file. Main thread only.
class PDFPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultRatio = 1 / 1.4142;

    explicit PDFPreviewView(const QUrl& url, QWidget* parent = nullptr);
    ~PDFPreviewView() override;

    QPdfDocument* document() const { return m_document; }
    double aspectRatio() const { return m_ratio; }

    // Width to height of a page of the given size; none when a side is not positive.
    static std::optional<double> pageRatio(QSizeF size);

signals:
    void finished();

private:
    void start();

    QUrl m_url;
    QVBoxLayout* m_layout;
    QWidget* m_spinner = nullptr;
    std::shared_ptr<QPdfDocument> m_documentOwner;
    QPdfDocument* m_document = nullptr;
    double m_ratio = kDefaultRatio;
};
