/*
 * Stateless helpers that turn the sheet's typed text and numbers into option values, and source
 * facts and sizes into display text.
 */
#include "Features/ImageConversion/ViewModels/ImageConvertSheetRules.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <cmath>

namespace ImageConvertSheetRules {

int qualityPercent(double quality)
{
    return int(std::round(quality * 100));
}

double qualityFromPercent(qint64 percent)
{
    double quality = double(percent) / 100;
    // A typed 5 gives 0.05 and is raised to 0.1; 250 gives 2.5 and is lowered to 1.0.
    if (quality <= 0.1)
        quality = 0.1;
    if (quality > 1.0)
        quality = 1.0;
    return quality;
}

std::optional<qint64> maxDimension(bool resizeEnabled, const QString& text)
{
    if (!resizeEnabled)
        return std::nullopt;
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces and tabs count as blank, so other white space makes the text invalid.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const QStringView trimmed = QStringView(text).mid(begin, end - begin);
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype digitsStart = trimmed.front() == u'+' || trimmed.front() == u'-' ? 1 : 0;
    if (digitsStart == trimmed.size())
        return std::nullopt;
    // Rules out anything but plain digits after the sign, so "12px" and "1 000" give nothing.
    for (qsizetype i = digitsStart; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    // ok is false beyond 64 bits; the lower bound drops "0" and "-5", which pass the digit check.
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

QString percentString(qint64 size, const std::optional<ImageSourceInfo>& sourceInfo)
{
    // Also keeps the division below from having a zero divisor.
    if (!sourceInfo || sourceInfo->byteSize < 1)
        return QStringLiteral("—");
    const double percent = double(size) / double(sourceInfo->byteSize) * 100;
    return QString::number(qint64(std::round(percent))) + u'%';
}

QString byteCountText(qint64 bytes)
{
    return DataSizeText::format(bytes);
}

QString convertLabel(qsizetype urlCount)
{
    // 0 and 1 share the plain label without a number.
    if (urlCount >= 2)
        return L10n::format(QStringLiteral("image_convert.action.convert_n %lld"),
                            {QString::number(urlCount)});
    return L10n::text("image_convert.action.convert");
}

QString kindText(const ImageSourceInfo& info)
{
    if (info.utType) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(*info.utType);
        if (type.isValid() && !type.comment().isEmpty())
            return type.comment();
    }
    // Reached without a type, or with one the MIME database doesn't know or describe;
    // "photo.tar.gz" gives "GZ".
    return QFileInfo(info.url.path()).suffix().toUpper();
}

} // namespace ImageConvertSheetRules
