#include "Infrastructure/Platform/FileNameFit.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace FileNameFit {

QString fit(const QString& stem, const QString& tail, qsizetype maximumBytes)
{
    const qsizetype tailBytes = QFile::encodeName(tail).size();
    if (QFile::encodeName(stem).size() + tailBytes <= maximumBytes)
        return stem + tail;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    boundaries.toEnd();
    for (qsizetype end = boundaries.toPreviousBoundary(); end > 0;
         end = boundaries.toPreviousBoundary()) {
        const QString shorter = stem.left(end);
        if (QFile::encodeName(shorter).size() + tailBytes <= maximumBytes)
            return shorter + tail;
    }
    return tail;
}

} // namespace FileNameFit
