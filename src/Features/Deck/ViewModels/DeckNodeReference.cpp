#include "Features/Deck/ViewModels/DeckNodeReference.h"

#include "Domain/Support/JsonCoding.h"

#include <QMimeData>

namespace DeckNodeReference {

QUrl url(const QUuid& id)
{
    return QUrl(scheme + QLatin1Char(':') + JsonCoding::uuidText(id));
}

bool hasNodeScheme(const QUrl& url)
{
    return url.scheme() == scheme;
}

std::optional<QUuid> nodeID(const QUrl& url)
{
    if (!hasNodeScheme(url))
        return std::nullopt;
    QString rest = url.toString(QUrl::FullyEncoded);
    rest.remove(scheme + QLatin1Char(':'));
    return JsonCoding::uuidFromText(rest);
}

QMimeData* mimeData(const QUuid& id)
{
    auto* data = new QMimeData;
    data->setUrls({url(id)});
    data->setData(mimeType, JsonCoding::uuidText(id).toUtf8());
    return data;
}

QList<DroppedURL> read(const QMimeData& data, bool fromThisProcess)
{
    const bool internal = fromThisProcess && data.hasFormat(mimeType);
    QList<DroppedURL> dropped;
    for (const QUrl& url : data.urls())
        dropped.append({url, internal ? nodeID(url) : std::nullopt});
    return dropped;
}

} // namespace DeckNodeReference
