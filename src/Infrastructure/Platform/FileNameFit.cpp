#include "Infrastructure/Platform/FileNameFit.h"

#include "Domain/Support/FileNameBytes.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace FileNameFit {

QString fit(const QString& stem, const QString& tail, qsizetype maximumBytes)
{
    const qsizetype tailBytes = FileNameBytes::fromText(tail).size();
    if (FileNameBytes::fromText(stem).size() + tailBytes <= maximumBytes)
        return stem + tail;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    boundaries.toEnd();
    for (qsizetype end = boundaries.toPreviousBoundary(); end > 0;
         end = boundaries.toPreviousBoundary()) {
        const QString shorter = stem.left(end);
        if (FileNameBytes::fromText(shorter).size() + tailBytes <= maximumBytes)
            return shorter + tail;
    }
    return tail;
}

} // namespace FileNameFit
