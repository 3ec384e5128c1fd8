#include "Infrastructure/CloudFolders/LocalCloudItemService.h"

#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/CloudFolders/CloudItemError.h"

#include <QFileInfo>

std::optional<QUrl> LocalCloudItemService::cloudDriveURL() const
{
    const QString path = SystemFolderURLs::cloudDriveContainer().toLocalFile()
                         + QStringLiteral("/com~apple~CloudDocs");
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

bool LocalCloudItemService::isCloudItem(const QUrl&) const
{
    return false;
}

void LocalCloudItemService::startDownload(const QUrl& url)
{
    throw CloudItemError(CloudItemError::Case::notCloudItem, url.toLocalFile());
}

void LocalCloudItemService::evict(const QUrl& url)
{
    throw CloudItemError(CloudItemError::Case::notCloudItem, url.toLocalFile());
}

CloudStatusCheck LocalCloudItemService::resolveStatuses(const QSet<QUrl>& urls) const
{
    return {{}, urls};
}
