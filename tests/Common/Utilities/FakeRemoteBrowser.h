#pragma once

#include "Common/Utilities/RemoteTabBrowser.h"

#include <QObject>
#include <QUuid>

#include <memory>

// What a fake browser was asked; outlives the browser, which goes with its closed tab.
struct RemoteBrowserCalls {
    int navigateUp = 0;
    int goBack = 0;
    int disconnect = 0;
};

// A remote browser that only counts what navigation asks of it.
class FakeRemoteBrowser : public QObject, public RemoteTabBrowser {
    Q_OBJECT
    Q_INTERFACES(RemoteTabBrowser)
public:
    explicit FakeRemoteBrowser(QUuid connection = QUuid::createUuid(), bool canGoBack = false);

    QUuid connectionID() const override { return m_connection; }
    bool canGoBack() const override { return m_canGoBack; }
    QFuture<void> navigateUp() override;
    QFuture<void> goBack() override;
    QFuture<void> disconnectFromServer() override;
    void deferConnectionUntilOpened() override {}

    const std::shared_ptr<RemoteBrowserCalls> calls = std::make_shared<RemoteBrowserCalls>();

private:
    QUuid m_connection;
    bool m_canGoBack;
};
