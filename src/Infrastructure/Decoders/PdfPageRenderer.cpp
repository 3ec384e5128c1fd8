#include "Infrastructure/Decoders/PdfPageRenderer.h"

#include <QPdfDocument>

namespace PdfPageRenderer {

QImage firstPage(const QString& path, int maxPixel)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    const QSize size =
        document.pagePointSize(0).toSize().scaled(maxPixel, maxPixel, Qt::KeepAspectRatio);
    if (size.isEmpty())
        return {};
    return document.render(0, size);
}

} // namespace PdfPageRenderer
