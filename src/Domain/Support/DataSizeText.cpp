/*
 * Turns a byte count into localized text, picking the precision by magnitude and then cutting a
 * fraction that is all zeros.
 */
#include "Domain/Support/DataSizeText.h"

#include "Domain/Support/Localization.h"

#include <QLocale>

#include <cstdlib>

namespace DataSizeText {

QString format(qint64 bytes)
{
    const QLocale locale;
    if (std::llabs(bytes) < 1000)
        return L10n::format(QStringLiteral("filelist.size.bytes %lld"), {locale.toString(bytes)});
    // Kilobytes whole, megabytes to one decimal, larger units to two; trailing zeros dropped.
    const qint64 magnitude = std::llabs(bytes);
    const int decimals = magnitude < 1'000'000 ? 0 : magnitude < 1'000'000'000 ? 1 : 2;
    QString text = locale.formattedDataSize(bytes, decimals, QLocale::DataSizeSIFormat);
    if (decimals > 0) {
        // With a point as decimal separator, 2,000,000 bytes gives "2.0 MB"; the match ".0 " loses
        // all but its space, leaving "2 MB".
        const QString zeros = QString(locale.decimalPoint()) + QString(decimals, u'0') + u' ';
        const qsizetype at = text.indexOf(zeros);
        if (at >= 0)
            text.remove(at, zeros.size() - 1);
    }
    return text;
}

} // namespace DataSizeText
