/*
 * Reads a listing page in one walk, using the enclosing element to decide what a closing child
 * means. Object fields gather in local variables and are appended when their Contents element
 * closes, while common prefixes are appended directly. Closing either kind of element returns the
 * context to none, where the paging fields are accepted.
 */
#include "Infrastructure/RemoteFileSystem/ListObjectsV2XMLParser.h"

#include "Infrastructure/RemoteFileSystem/S3Date.h"
#include "Infrastructure/RemoteFileSystem/S3XmlDocument.h"

namespace {

enum class Context { none, contents, commonPrefixes };

std::optional<qint64> parseSize(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Text that is not wholly a number, or exceeds 64 bits, gives no size: "12" becomes 12, "12x"
    // nothing.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

ListObjectsV2XMLParser ListObjectsV2XMLParser::parse(const QByteArray& body)
{
    ListObjectsV2XMLParser result;
    Context context = Context::none;
    std::optional<QString> key;
    std::optional<qint64> size;
    std::optional<QDateTime> date;
    S3XmlDocument::walk(
        body, {.elementStarted =
                   [&](const QString& name) {
                       if (name == u"Contents") {
                           context = Context::contents;
                           // Without the reset, an object lacking a size would take over that of
                           // the object before it.
                           key.reset();
                           size.reset();
                           date.reset();
                       } else if (name == u"CommonPrefixes") {
                           context = Context::commonPrefixes;
                       }
                   },
               .elementEnded =
                   [&](const QString& name, const QString& sentText) {
                       const QString text = sentText.trimmed();
                       if (name == u"IsTruncated" && context == Context::none) {
                           result.isTruncated = text == u"true";
                       } else if (name == u"NextContinuationToken" && context == Context::none) {
                           // An empty token becomes absent, so a present one always has text.
                           result.nextContinuationToken =
                               text.isEmpty() ? std::nullopt : std::optional<QString>(text);
                       } else if (name == u"Key" && context == Context::contents) {
                           // "a " and "a" are different objects, so the trimmed text would name
                           // the wrong one.
                           key = sentText;
                       } else if (name == u"Size" && context == Context::contents) {
                           size = parseSize(text);
                       } else if (name == u"LastModified" && context == Context::contents) {
                           date = S3Date::parse(text);
                       } else if (name == u"Contents") {
                           if (key && !key->isEmpty())
                               result.contents.append({*key, size, date});
                           context = Context::none;
                       } else if (name == u"Prefix" && context == Context::commonPrefixes) {
                           // The context check keeps out the answer's top-level Prefix, which
                           // echoes the request. One CommonPrefixes element may add several
                           // entries.
                           if (!sentText.isEmpty())
                               result.commonPrefixes.append(sentText);
                       } else if (name == u"CommonPrefixes") {
                           context = Context::none;
                       }
                   }});
    return result;
}
