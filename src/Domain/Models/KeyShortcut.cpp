#include "Domain/Models/KeyShortcut.h"

#include "Domain/Support/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QString KeyShortcut::toJsonText() const
{
    QJsonObject object;
    object.insert(QStringLiteral("key"), key);
    object.insert(QStringLiteral("modifierRaw"), static_cast<qint64>(modifierRaw));
    return QString::fromUtf8(JsonWriter::write(object, JsonWriter::Format::compact));
}

std::optional<KeyShortcut> KeyShortcut::fromJsonText(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue key = object.value(QStringLiteral("key"));
    const QJsonValue modifiers = object.value(QStringLiteral("modifierRaw"));
    if (!key.isString() || !modifiers.isDouble())
        return std::nullopt;
    // Integers beyond 2^53 lose precision as JSON numbers; no modifier bit lives up there.
    const double number = modifiers.toDouble();
    if (number < 0 || number > 9007199254740992.0 || std::trunc(number) != number)
        return std::nullopt;
    return KeyShortcut{key.toString(), static_cast<quint64>(number)};
}

namespace KeyName {

QString functionKey(int number)
{
    return QStringLiteral("f") + QString::number(number);
}

} // namespace KeyName
