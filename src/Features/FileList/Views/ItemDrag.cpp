#include "Features/FileList/Views/ItemDrag.h"

#include "Common/Utilities/LocalFileMimeData.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace ItemDrag {

void start(QWidget* source, const QList<QUrl>& urls, const QPixmap& pixmap)
{
    if (urls.isEmpty())
        return;
    auto* data = new LocalFileMimeData(urls);
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}

} // namespace ItemDrag
