/*
 * Reads a date from S3 text, checking its shape by pattern before Qt parses it.
 */
#include "Infrastructure/RemoteFileSystem/S3Date.h"

#include <QRegularExpression>

namespace S3Date {

std::optional<QDateTime> parse(const QString& text)
{
    static const QRegularExpression internetDateTime(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    const QString trimmed = text.trimmed();
    if (!internetDateTime.match(trimmed).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // Digits can fit the pattern and still be no date, such as month 13.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace S3Date
