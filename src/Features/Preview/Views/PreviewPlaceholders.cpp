#include "Features/Preview/Views/PreviewPlaceholders.h"

#include "Common/UI/FileIcon.h"
#include "Infrastructure/FileSystem/FileItemReader.h"

#include <QHBoxLayout>
#include <QLabel>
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
    label->setPixmap(FileIcon::icon(FileItemReader::read(url, false)).pixmap(96, 96));
    label->setMinimumHeight(96);
    return label;
}

} // namespace PreviewPlaceholders
