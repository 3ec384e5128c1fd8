#include "Infrastructure/Tags/XdgTagsAttribute.h"

namespace XdgTagsAttribute {

QStringList parse(const QByteArray& value)
{
    QStringList names;
    for (const QString& part : QString::fromUtf8(value).split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    return names;
}

QByteArray encode(const QStringList& names)
{
    QStringList kept;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !trimmed.contains(QLatin1Char(',')))
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char(',')).toUtf8();
}

} // namespace XdgTagsAttribute
