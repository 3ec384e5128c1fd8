#include "Features/Preview/Views/DecodedPictureView.h"

#include "Features/Preview/Views/PreviewPlaceholders.h"
#include "Features/Preview/Views/ScaledPictureView.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QVBoxLayout>

DecodedPictureView::DecodedPictureView(const QUrl& url, int spinnerSize, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setContent(PreviewPlaceholders::spinner(spinnerSize, this));
}

DecodedPictureView::~DecodedPictureView()
{
    m_wanted->store(false);
}

void DecodedPictureView::decode(std::function<std::optional<QImage>()> work)
{
    MainThread::relay(PreviewDecode::run(m_wanted, std::move(work)))
        .then(this, [this](const std::optional<QImage>& image) {
            if (image) {
                m_loaded = true;
                setContent(new ScaledPictureView(*image, this));
            } else {
                m_failed = true;
                setContent(PreviewPlaceholders::fileIcon(m_url, this));
            }
            emit finished();
        });
}

void DecodedPictureView::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
}
