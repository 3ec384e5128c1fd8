#include "Infrastructure/CloudFolders/LocalCloudItemService.h"

#include "Infrastructure/CloudFolders/CloudItemError.h"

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
