#include "Features/DragAndDrop/ViewModels/DirectSaveDrag.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/X11DirectSaveOffer.h"
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

namespace {

DirectSaveDrag::OfferFactory& installedFactory()
{
    static DirectSaveDrag::OfferFactory factory;
    return factory;
}

} // namespace

namespace DirectSaveDrag {

void setOfferFactory(OfferFactory factory)
{
    installedFactory() = std::move(factory);
}

bool isAvailable()
{
    return installedFactory() || X11DirectSaveOffer::isAvailable();
}

std::unique_ptr<DirectSaveOffer> offerForRunningDrag()
{
    return installedFactory() ? installedFactory()() : X11DirectSaveOffer::forRunningDrag();
}

std::optional<QString> localPath(const QByteArray& uri)
{
    const QUrl url(QString::fromUtf8(uri.trimmed()), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost")
        && host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The percent-encoded bytes of the name, which need not be UTF-8 (a folder from an old
    // archive).
    const QString path = FileNameBytes::toText(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path
        || !RemoteEntryName::isAcceptable(QFileInfo(path).fileName()))
        return std::nullopt;
    return path;
}

} // namespace DirectSaveDrag
