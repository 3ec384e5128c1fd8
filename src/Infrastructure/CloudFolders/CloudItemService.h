#pragma once

#include "Infrastructure/CloudFolders/CloudStatusCheck.h"

#include <QSet>
#include <QUrl>

#include <memory>

// Items whose content a cloud service keeps (placeholders that download on request, downloaded
// copies that can be evicted).
//
// `shared()` gives the platform's service; on this system that is LocalCloudItemService, which
// knows no cloud items. Implementations are safe to call from any thread; the calls block
// (resource reads) and belong off the main thread.
class CloudItemService {
public:
    virtual ~CloudItemService() = default;

    static std::shared_ptr<CloudItemService> shared();
    // Replaces the shared service (a test double); nullptr brings back the platform's own.
    static void setShared(std::shared_ptr<CloudItemService> service);

    // Whether a cloud service keeps the item.
    virtual bool isCloudItem(const QUrl& url) const = 0;

    // Asks for the item's content; returns once the request is accepted. Throws CloudItemError.
    virtual void startDownload(const QUrl& url) = 0;

    // Removes the local copy and keeps the cloud copy. Throws CloudItemError.
    virtual void evict(const QUrl& url) = 0;

    // Where each requested download stands.
    virtual CloudStatusCheck resolveStatuses(const QSet<QUrl>& urls) const = 0;
};
