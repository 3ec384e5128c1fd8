#include "Features/Preview/Views/PDFPreviewView.h"

#include "Features/Preview/Views/AspectRatioFrame.h"
#include "Features/Preview/Views/PreviewPlaceholders.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

PDFPreviewView::PDFPreviewView(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_spinner = PreviewPlaceholders::spinner(200, this);
    m_layout->addWidget(m_spinner);
    QTimer::singleShot(100, this, &PDFPreviewView::start);
}

PDFPreviewView::~PDFPreviewView() = default;

std::optional<double> PDFPreviewView::pageRatio(QSizeF size)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    return size.width() / size.height();
}

void PDFPreviewView::start()
{
    QThread* main = QCoreApplication::instance()->thread();
    using Document = std::shared_ptr<QPdfDocument>;
    MainThread::relay(
        QtConcurrent::run(ComputePool::instance(),
                          [path = m_url.toLocalFile(), main]() -> Document {
                              // Released wherever the last owner lets go, always on the main
                              // thread's loop; a preview that went away before the document arrived
                              // never adopts it.
                              Document document(new QPdfDocument, [](QPdfDocument* opened) {
                                  opened->deleteLater();
                              });
                              const std::unique_ptr<QFile> file = RegularFile::open(path);
                              if (!file
                                  || document->load(RegularFile::descriptorPath(*file))
                                         != QPdfDocument::Error::None
                                  || document->pageCount() < 1)
                                  return nullptr;
                              document->moveToThread(main);
                              return document;
                          }))
        .then(this, [this](const Document& document) {
            if (!document) {
                emit finished();
                return;
            }
            m_documentOwner = document;
            m_document = document.get();
            // The size the renderer reports for the page, as it shows it.
            if (const std::optional<double> ratio = pageRatio(document->pagePointSize(0)))
                m_ratio = *ratio;
            auto* view = new QPdfView;
            view->setPageMode(QPdfView::PageMode::MultiPage);
            view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
            view->setDocument(document.get());
            m_spinner->deleteLater();
            m_spinner = nullptr;
            m_layout->addWidget(new AspectRatioFrame(m_ratio, view, this));
            emit finished();
        });
}
