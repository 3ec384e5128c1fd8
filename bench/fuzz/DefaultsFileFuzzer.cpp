// Feeds arbitrary bytes to the user defaults as their JSON file. Every typed read of every key
// gives a value or its fallback; a file that is not one JSON object is moved aside whole before
// anything can write over it, and one that is stays as it was until a setting changes.

#include "FuzzSupport.h"

#include "Infrastructure/Platform/UserDefaults.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QSettings keeps what it parsed by path and may not notice a file rewritten within the same
    // instant at the same size, which no app run does: every input gets a path of its own.
    static quint64 run = 0;
    const QString folder = freshFolder(QStringLiteral("defaults")) + u'/' + QString::number(++run);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/defaults.json");
    const QByteArray input = bytes(data, size);
    writeFile(path, input);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    const bool readable = input.trimmed().isEmpty()
                          || (error.error == QJsonParseError::NoError && document.isObject());
    QStringList keys = document.object().keys();
    keys << QStringLiteral("absent");
    {
        UserDefaults defaults(path);
        for (const QString& key : keys) {
            const double number = defaults.number(key, 1.5);
            require(defaults.contains(key) || number == 1.5, "an unset key gives the fallback");
            defaults.string(key, QStringLiteral("fallback"));
            defaults.integer(key, 7);
            defaults.boolean(key, true);
            defaults.data(key);
        }
    }
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (readable) {
        require(left == QStringList{QStringLiteral("defaults.json")} && readFile(path) == input,
                "a readable file is left as it is");
        return 0;
    }
    const QStringList aside = left.filter(QStringLiteral("defaults.json.corrupt-"));
    require(aside.size() == 1 && readFile(folder + u'/' + aside.first()) == input,
            "an unreadable file is moved aside unchanged");
    return 0;
}
