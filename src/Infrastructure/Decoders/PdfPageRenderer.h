#pragma once

#include <QImage>
#include <QString>

// Renders a PDF's first page with Qt PDF, inside the decoder library. Any thread.
namespace PdfPageRenderer {

// The first page fitted into `maxPixel` × `maxPixel`; null when the file is no readable PDF or
// has no page.
QImage firstPage(const QString& path, int maxPixel);

} // namespace PdfPageRenderer
