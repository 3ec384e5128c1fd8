#pragma once

#include "Infrastructure/Uninstaller/ApplicationRemoving.h"

#include <QPromise>
#include <QSet>

// Moves what `recyclable` allows, retries what `retryable` allows, records every request.
// With `holdRecycle` the recycle answer waits until `releaseRecycle()`.
class FakeApplicationRemover : public ApplicationRemoving {
public:
    QSet<QUrl> recyclable;
    QSet<QUrl> retryable;
    QList<QList<QUrl>> recycleRequests;
    QList<QUrl> retryRequests;
    QList<QList<QUrl>> revealed;
    bool holdRecycle = false;

    QFuture<RecycleResult> recycle(const QList<QUrl>& urls) override
    {
        recycleRequests << urls;
        RecycleResult result;
        for (const QUrl& url : urls) {
            if (recyclable.contains(url))
                result.pairs.append({url, QUrl::fromLocalFile("/trash/" + url.fileName())});
            else
                result.remaining << url;
        }
        if (!holdRecycle)
            return QtFuture::makeReadyFuture(result);
        m_held = std::make_shared<QPromise<RecycleResult>>();
        m_held->start();
        m_heldResult = result;
        return m_held->future();
    }
    void releaseRecycle()
    {
        m_held->addResult(m_heldResult);
        m_held->finish();
    }
    QFuture<std::optional<QString>> removeSingly(const QUrl& url) override
    {
        retryRequests << url;
        return QtFuture::makeReadyFuture(retryable.contains(url)
                                             ? std::optional<QString>()
                                             : std::optional<QString>(QStringLiteral("locked")));
    }
    void reveal(const QList<QUrl>& urls) override { revealed << urls; }

private:
    std::shared_ptr<QPromise<RecycleResult>> m_held;
    RecycleResult m_heldResult;
};
