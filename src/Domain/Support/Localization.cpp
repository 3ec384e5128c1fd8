#include "Domain/Support/Localization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadWriteLock>

#include <array>

namespace {

QReadWriteLock& tableLock()
{
    static QReadWriteLock lock;
    return lock;
}

QHash<QString, QString>& table()
{
    static QHash<QString, QString> texts;
    return texts;
}

// Adds the texts of the flat JSON object in `filePath` to `texts`.
bool readTable(const QString& filePath, QHash<QString, QString>& texts)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            texts.insert(it.key(), it.value().toString());
    }
    return true;
}

} // namespace

namespace L10n {

bool loadTable(const QString& filePath)
{
    QHash<QString, QString> texts;
    if (!readTable(filePath, texts))
        return false;
    QWriteLocker lock(&tableLock());
    table() = std::move(texts);
    return true;
}

bool loadTables(const QString& folderPath)
{
    QHash<QString, QString> texts;
    const QDir folder(folderPath);
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!readTable(folder.filePath(name), texts))
            return false;
    }
    QWriteLocker lock(&tableLock());
    table() = std::move(texts);
    return true;
}

QString text(const char* key)
{
    return text(QString::fromUtf8(key));
}

QString text(const QString& key)
{
    QReadLocker lock(&tableLock());
    return table().value(key, key);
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
