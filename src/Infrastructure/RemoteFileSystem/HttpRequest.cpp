/*
 * Keeps header names unique regardless of case and joins the request's parts into URL text,
 * without percent-encoding anything itself.
 */
#include "Infrastructure/RemoteFileSystem/HttpRequest.h"

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Removing first also catches other spellings: setting "host" after "Host" leaves one field,
    // now last in the list.
    headers.removeIf(
        [&](const auto& field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QByteArray HttpRequest::url() const
{
    QByteArray text = scheme.toLatin1() + "://";
    // An IPv6 literal needs brackets in a URL.
    text +=
        host.contains(u':') && !host.startsWith(u'[') ? "[" + host.toUtf8() + "]" : host.toUtf8();
    if (port)
        text += ":" + QByteArray::number(*port);
    text += encodedPath.isEmpty() ? QByteArray("/") : encodedPath;
    if (!encodedQuery.isEmpty())
        text += "?" + encodedQuery;
    return text;
}
