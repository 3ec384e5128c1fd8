#include "Features/Panes/Views/PaneModeIcon.h"

#include "Features/Panes/Views/PaneLayoutGlyph.h"

#include <QPainter>
#include <QPixmap>

namespace PaneModeIcon {

QIcon icon(PaneStartupMode mode, const QColor& color, double scale)
{
    const QString key = rawName(mode) + u'@' + QString::number(scale, 'f', 1);
    QImage image = PaneLayoutGlyph::image(key, PaneStartupModes::layoutCells(mode), scale);
    // The glyph is a template: its shape, painted in the colour of the text around it.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace PaneModeIcon
