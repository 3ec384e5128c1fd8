#pragma once

#include <QList>
#include <QPixmap>
#include <QUrl>

class QWidget;

// A drag of items out of a folder view (table, icon grid, column browser): their file URLs, in
// listing order, offered for copy, move and link with move preferred, as every view does.
namespace ItemDrag {

// Runs the drag from `source` (blocking in Qt's drag loop, as QDrag does); nothing for no URLs.
void start(QWidget* source, const QList<QUrl>& urls, const QPixmap& pixmap = {});

} // namespace ItemDrag
