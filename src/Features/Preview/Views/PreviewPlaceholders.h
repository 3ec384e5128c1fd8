#pragma once

#include <QUrl>

class QWidget;

// The shared pieces of the preview states. Main thread only.
namespace PreviewPlaceholders {

// A small busy indicator centred in a strip `height` points high.
QWidget* spinner(int height, QWidget* parent);
// The file's icon at 96 × 96 points, centred; it shows once the item is read on the
// blocking-work pool.
QWidget* fileIcon(const QUrl& url, QWidget* parent);

} // namespace PreviewPlaceholders
