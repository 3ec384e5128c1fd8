#include "Features/Preview/Views/PreviewPlaceholders.h"

#include "Common/UI/FileIcon.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFuture>
#include <QProgressBar>

namespace PreviewPlaceholders {

QWidget* spinner(int height, QWidget* parent)
{
    auto* strip = new QWidget(parent);
    strip->setFixedHeight(height);
    auto* layout = new QHBoxLayout(strip);
    auto* bar = new QProgressBar(strip);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(60, 8);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return strip;
}

QWidget* fileIcon(const QUrl& url, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(96);
    // The icon depends on what the item is, which only the disk says; a failed preview may be one
    // of a mount that stopped answering, so the label waits for it, not the window.
    MainThread::relay(BlockingWorkPool::run([url] { return FileItemReader::read(url, false); }))
        .then(label, [label](const FileItem& item) {
            label->setPixmap(FileIcon::icon(item).pixmap(96, 96));
        });
    return label;
}

} // namespace PreviewPlaceholders
