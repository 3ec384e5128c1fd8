#include "Infrastructure/CloudFolders/CloudItemService.h"

#include "Infrastructure/CloudFolders/LocalCloudItemService.h"

#include <QMutex>

namespace {

QMutex& sharedLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<CloudItemService>& sharedService()
{
    static std::shared_ptr<CloudItemService> service = std::make_shared<LocalCloudItemService>();
    return service;
}

} // namespace

std::shared_ptr<CloudItemService> CloudItemService::shared()
{
    QMutexLocker lock(&sharedLock());
    return sharedService();
}

void CloudItemService::setShared(std::shared_ptr<CloudItemService> service)
{
    QMutexLocker lock(&sharedLock());
    sharedService() = service ? std::move(service) : std::make_shared<LocalCloudItemService>();
}
