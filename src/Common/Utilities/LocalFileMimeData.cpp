#include "Common/Utilities/LocalFileMimeData.h"

#include "Domain/Support/FileNameBytes.h"

#include <utility>

namespace {

const QString uriListType = QStringLiteral("text/uri-list");

} // namespace

LocalFileMimeData::LocalFileMimeData(QList<QUrl> urls)
    : m_urls(std::move(urls))
{
}

const QList<QUrl>& LocalFileMimeData::externalUrls() const
{
    if (!m_external) {
        QList<QUrl> external;
        external.reserve(m_urls.size());
        for (const QUrl& url : m_urls)
            external.append(FileNameBytes::externalUrl(url));
        m_external = std::move(external);
    }
    return *m_external;
}

QStringList LocalFileMimeData::formats() const
{
    QStringList types = QMimeData::formats();
    if (!m_urls.isEmpty() && !types.contains(uriListType))
        types.prepend(uriListType);
    return types;
}

bool LocalFileMimeData::hasFormat(const QString& type) const
{
    return (type == uriListType && !m_urls.isEmpty()) || QMimeData::hasFormat(type);
}

QVariant LocalFileMimeData::retrieveData(const QString& type, QMetaType preferred) const
{
    if (type != uriListType || m_urls.isEmpty())
        return QMimeData::retrieveData(type, preferred);
    if (preferred.id() == QMetaType::QByteArray || preferred.id() == QMetaType::QString) {
        QByteArray list;
        for (const QUrl& url : externalUrls())
            list += url.toEncoded() + "\r\n";
        return list;
    }
    QVariantList urls;
    urls.reserve(externalUrls().size());
    for (const QUrl& url : externalUrls())
        urls.append(url);
    return urls;
}
