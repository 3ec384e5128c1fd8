#pragma once

#include "Domain/Models/FileItem.h"

#include <QList>

class QWidget;

// How Get Info opens for a selection: a properties window per item for a few items; above
// `kAskAbove` items it asks first and offers one summary window for all of them, since a window
// per item of a select-all would hold the app for minutes. Main thread.
namespace InfoWindowDispatch {

inline constexpr int kAskAbove = 10;

// `urls` in display order; `displayed` is the panel's listing the summary takes the items' kinds
// and sizes from; `window` carries the question. Returns at once.
void show(const QList<QUrl>& urls, const QList<FileItem>& displayed, QWidget* window);

} // namespace InfoWindowDispatch
