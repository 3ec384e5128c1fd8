/*
 * Walks a parsed JSON document and converts its values, throwing at the first one that does not
 * fit. parse makes the root node; member, elements and entries give child nodes, each with its own
 * value and a path one step longer, and the conversions end the walk. A wrong type fails through
 * failWrongType and unreadable content through failInvalid, which both add the node's path. UUIDs,
 * dates and Base64 are first read as a string or number, then handed to JsonCoding.
 */
#include "Domain/Support/JsonNode.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace {

// The words follow "found " in the message of failWrongType, so they bring their article. They are
// literals, so the pointer stays valid.
const char* typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a Boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}

} // namespace

JsonNode::JsonNode(QJsonValue value, QString path)
    : m_value(std::move(value))
    , m_path(std::move(path))
{
}

JsonNode JsonNode::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        throw JsonDecodingError(JsonDecodingError::Case::malformedDocument, {},
                                QStringLiteral("%1 at offset %2")
                                    .arg(error.errorString())
                                    .arg(error.offset));
    }
    // The root has an empty path, which childPath relies on to start the first member's path
    // without a dot.
    if (document.isObject())
        return JsonNode(document.object(), {});
    if (document.isArray())
        return JsonNode(document.array(), {});
    throw JsonDecodingError(JsonDecodingError::Case::malformedDocument, {},
                            QStringLiteral("no top-level object or array"));
}

QString JsonNode::childPath(QStringView key) const
{
    // Below the root, key "tabs" gives "tabs"; below "panels[2]" it gives "panels[2].tabs".
    return m_path.isEmpty() ? key.toString() : m_path + u'.' + key.toString();
}

QJsonObject JsonNode::requireObject() const
{
    // QJsonValue would turn another type into an empty object, and the fault would then show up as
    // a missing member instead of a wrong type.
    if (!m_value.isObject())
        failWrongType("an object");
    return m_value.toObject();
}

void JsonNode::failWrongType(const char* expected) const
{
    // Null gets its own case, so that a member written as null can be told from one holding
    // another type.
    if (m_value.isNull())
        throw JsonDecodingError(JsonDecodingError::Case::nullValue, m_path,
                                QStringLiteral("expected %1").arg(QLatin1String(expected)));
    throw JsonDecodingError(JsonDecodingError::Case::wrongType, m_path,
                            QStringLiteral("expected %1, found %2")
                                .arg(QLatin1String(expected), QLatin1String(typeName(m_value))));
}

void JsonNode::failInvalid(const QString& detail) const
{
    throw JsonDecodingError(JsonDecodingError::Case::invalidValue, m_path, detail);
}

// A null member is returned as a node, not refused: the caller may ask isNull, and a conversion
// then fails with nullValue. The error for an absent member names the path it would have had.
JsonNode JsonNode::member(QStringView key) const
{
    const QJsonObject object = requireObject();
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw JsonDecodingError(JsonDecodingError::Case::missingMember, childPath(key));
    return JsonNode(it.value(), childPath(key));
}

// Only the member may be absent or null; this node must still be an object, or the call throws.
std::optional<JsonNode> JsonNode::optionalMember(QStringView key) const
{
    const QJsonObject object = requireObject();
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it.value().isNull())
        return std::nullopt;
    return JsonNode(it.value(), childPath(key));
}

QList<JsonNode> JsonNode::elements() const
{
    if (!m_value.isArray())
        failWrongType("an array");
    const QJsonArray array = m_value.toArray();
    QList<JsonNode> result;
    result.reserve(array.size());
    // Positions in the path count from 0, as in "panels[0]".
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(JsonNode(array.at(i), m_path + QStringLiteral("[%1]").arg(i)));
    return result;
}

QList<std::pair<QString, JsonNode>> JsonNode::entries() const
{
    const QJsonObject object = requireObject();
    QList<std::pair<QString, JsonNode>> result;
    result.reserve(object.size());
    // QJsonObject keeps its keys sorted, so the order is that of the keys and not of the document.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        result.append({it.key(), JsonNode(it.value(), childPath(it.key()))});
    return result;
}

QString JsonNode::toString() const
{
    if (!m_value.isString())
        failWrongType("a string");
    return m_value.toString();
}

bool JsonNode::toBool() const
{
    if (!m_value.isBool())
        failWrongType("a Boolean");
    return m_value.toBool();
}

double JsonNode::toDouble() const
{
    if (!m_value.isDouble())
        failWrongType("a number");
    return m_value.toDouble();
}

qint64 JsonNode::toInteger() const
{
    if (!m_value.isDouble())
        failWrongType("an integer");
    // Integers the parser read exactly come back as 64-bit integers; a number written with a
    // fraction or exponent arrives as a double and must be whole and in range.
    const QVariant variant = m_value.toVariant();
    // This path keeps all 64 bits; through a double, 9007199254740993 would lose its last digit.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = m_value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The bounds differ on purpose: -2^63 is a valid qint64, 2^63 is one too many, and 2^63 - 1
    // has no exact double to compare with. 3.5 fails because trunc gives 3. The cast below is
    // undefined outside this range.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit
        || number >= limit)
        failInvalid(QStringLiteral("%1 is not an integer").arg(number));
    return static_cast<qint64>(number);
}

QUuid JsonNode::toUuid() const
{
    // toString checks the type first, so a number here is a wrongType and a badly formed text an
    // invalidValue. failInvalid does not return, so the value read below is present. The date and
    // Base64 conversions work the same way.
    const auto uuid = JsonCoding::uuidFromText(toString());
    if (!uuid)
        failInvalid(QStringLiteral("\"%1\" is not a UUID").arg(m_value.toString()));
    return *uuid;
}

QDateTime JsonNode::toReferenceDate() const
{
    const auto date = JsonCoding::dateFromSecondsSinceReferenceDate(toDouble());
    if (!date)
        failInvalid(QStringLiteral("date out of range"));
    return *date;
}

QDateTime JsonNode::toIsoDate() const
{
    const auto date = JsonCoding::dateFromIsoText(toString());
    if (!date)
        failInvalid(QStringLiteral("\"%1\" is not an ISO 8601 date").arg(m_value.toString()));
    return *date;
}

QByteArray JsonNode::toData() const
{
    const auto data = JsonCoding::dataFromBase64Text(toString());
    if (!data)
        failInvalid(QStringLiteral("not Base64 text"));
    return *data;
}

QUrl JsonNode::toUrl() const
{
    const QString text = toString();
    // Strict mode refuses faulty characters that the tolerant mode would repair. A relative
    // reference such as "a/b" still passes, since a valid QUrl needs no scheme.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        failInvalid(QStringLiteral("\"%1\" is not a URL").arg(text));
    return url;
}

// Absent or null gives nothing, but a member that is present with the wrong type or content still
// throws. The same holds for the four shorthands below.
std::optional<QString> JsonNode::optionalString(QStringView key) const
{
    const auto node = optionalMember(key);
    return node ? std::optional(node->toString()) : std::nullopt;
}

std::optional<double> JsonNode::optionalDouble(QStringView key) const
{
    const auto node = optionalMember(key);
    return node ? std::optional(node->toDouble()) : std::nullopt;
}

std::optional<QUuid> JsonNode::optionalUuid(QStringView key) const
{
    const auto node = optionalMember(key);
    return node ? std::optional(node->toUuid()) : std::nullopt;
}

std::optional<QByteArray> JsonNode::optionalData(QStringView key) const
{
    const auto node = optionalMember(key);
    return node ? std::optional(node->toData()) : std::nullopt;
}

std::optional<QUrl> JsonNode::optionalUrl(QStringView key) const
{
    const auto node = optionalMember(key);
    return node ? std::optional(node->toUrl()) : std::nullopt;
}
