/*
 * Converts a saved tab to and from its JSON object. Both directions use the same key names, so a
 * key changed in one must be changed in the other or saved tabs no longer read back.
 */
#include "Domain/Models/TabRecord.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonNode.h"

TabRecord TabRecord::decode(const JsonNode& node)
{
    TabRecord tab;
    tab.urlPath = node.member(u"urlPath").toString();
    // Stays empty when the reader yields no data, which keeps "no bookmark" distinct from an empty
    // one.
    tab.bookmarkData = node.optionalData(u"bookmarkData");
    tab.viewModeRaw = node.member(u"viewModeRaw").toString();
    tab.iconSize = node.member(u"iconSize").toDouble();
    tab.isActive = node.member(u"isActive").toBool();
    tab.index = node.member(u"index").toInteger();
    tab.remoteConnectionID = node.optionalUuid(u"remoteConnectionID");
    return tab;
}

QJsonObject TabRecord::encode() const
{
    QJsonObject object{
        {QStringLiteral("urlPath"), urlPath},
        {QStringLiteral("viewModeRaw"), viewModeRaw},
        {QStringLiteral("iconSize"), iconSize},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("index"), index},
    };
    // An absent optional leaves its key out of the object instead of writing null.
    if (bookmarkData)
        object.insert(QStringLiteral("bookmarkData"), JsonCoding::base64Text(*bookmarkData));
    if (remoteConnectionID)
        object.insert(QStringLiteral("remoteConnectionID"),
                      JsonCoding::uuidText(*remoteConnectionID));
    return object;
}
