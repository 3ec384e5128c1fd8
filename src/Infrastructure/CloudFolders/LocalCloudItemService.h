#pragma once

#include "Infrastructure/CloudFolders/CloudItemService.h"

// The cloud service of a system without synchronised placeholders: every item is a plain local
// item, so downloads and evictions are refused and every watched download counts as gone.
class LocalCloudItemService final : public CloudItemService {
public:
    bool isCloudItem(const QUrl& url) const override;
    // Always throws CloudItemError (notCloudItem).
    void startDownload(const QUrl& url) override;
    // Always throws CloudItemError (notCloudItem).
    void evict(const QUrl& url) override;
    CloudStatusCheck resolveStatuses(const QSet<QUrl>& urls) const override;
};
