#include "Domain/Support/Localization.h"

#include <QCoreApplication>

#include <array>

namespace L10n {

QString text(const char* key)
{
    return qtTrId(key);
}

QString text(const QString& key)
{
    return qtTrId(key.toUtf8().constData());
}

QString format(const QString& key, const QStringList& arguments)
{
    return fillPlaceholders(text(key), arguments);
}

QString fillPlaceholders(const QString& pattern, const QStringList& arguments)
{
    static constexpr std::array<QStringView, 4> placeholders{u"%@", u"%lld", u"%ld", u"%d"};
    QString result;
    result.reserve(pattern.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        bool replaced = false;
        if (pattern.at(i) == u'%' && next < arguments.size()) {
            for (QStringView placeholder : placeholders) {
                if (QStringView(pattern).mid(i).startsWith(placeholder)) {
                    result += arguments.at(next++);
                    i += placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += pattern.at(i++);
    }
    return result;
}

} // namespace L10n
