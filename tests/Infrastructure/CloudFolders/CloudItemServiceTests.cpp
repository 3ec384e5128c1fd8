#include "Infrastructure/CloudFolders/CloudItemError.h"
#include "Infrastructure/CloudFolders/FakeCloudItemService.h"
#include "Infrastructure/CloudFolders/LocalCloudItemService.h"

#include <gtest/gtest.h>

TEST(LocalCloudItemService, KnowsNoCloudItemsAndRefusesClearly)
{
    LocalCloudItemService service;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"));
    EXPECT_FALSE(service.isCloudItem(file));
    for (auto request : {&LocalCloudItemService::startDownload, &LocalCloudItemService::evict}) {
        try {
            (service.*request)(file);
            FAIL() << "request accepted";
        } catch (const CloudItemError& error) {
            EXPECT_EQ(error.errorCase(), CloudItemError::Case::notCloudItem);
            EXPECT_EQ(error.localizationKey(), QStringLiteral("cloud.error.not_cloud_item"));
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
    const QSet<QUrl> watched{file, QUrl::fromLocalFile(QStringLiteral("/tmp/y"))};
    EXPECT_EQ(service.resolveStatuses(watched), (CloudStatusCheck{{}, watched}));
}

TEST(CloudItemService, TheSharedServiceCanBeReplacedAndRestored)
{
    EXPECT_NE(dynamic_cast<LocalCloudItemService*>(CloudItemService::shared().get()), nullptr);

    auto fake = std::make_shared<FakeCloudItemService>();
    const QUrl placeholder = QUrl::fromLocalFile(QStringLiteral("/cloud/a.txt"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/cloud/b.txt"));
    fake->setStatus(placeholder, FakeCloudItemService::Status::notDownloaded);
    fake->setStatus(other, FakeCloudItemService::Status::downloaded);
    CloudItemService::setShared(fake);

    std::shared_ptr<CloudItemService> shared = CloudItemService::shared();
    shared->startDownload(placeholder);
    EXPECT_EQ(fake->downloadRequests(), QList<QUrl>{placeholder});
    EXPECT_EQ(shared->resolveStatuses({placeholder, other}), (CloudStatusCheck{{other}, {}}));
    fake->setStatus(placeholder, FakeCloudItemService::Status::gone);
    EXPECT_EQ(shared->resolveStatuses({placeholder}), (CloudStatusCheck{{}, {placeholder}}));

    CloudItemService::setShared(nullptr);
    EXPECT_NE(dynamic_cast<LocalCloudItemService*>(CloudItemService::shared().get()), nullptr);
}
