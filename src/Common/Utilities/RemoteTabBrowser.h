#pragma once

#include <QFuture>
#include <QObject>
#include <QUuid>

class TabState;

// What navigation needs of the browser model of a remote tab (the QObject a TabState holds as its
// remote browser). That model implements this interface and lists it with Q_INTERFACES, so the
// coordinator reaches it by qobject_cast without knowing the model's type. Main thread only; the
// asynchronous calls report their failures inside the browser, never through the future.
class RemoteTabBrowser {
public:
    virtual ~RemoteTabBrowser() = default;

    // The id of the saved connection the tab browses; fixed for the browser's life.
    virtual QUuid connectionID() const = 0;
    // Whether the browser's own back stack holds a path to return to.
    virtual bool canGoBack() const = 0;

    // To the parent of the current remote folder (nothing at the top).
    virtual QFuture<void> navigateUp() = 0;
    // To the last path of the back stack, without pushing the path it leaves.
    virtual QFuture<void> goBack() = 0;
    // Closes the connection; finishes once the client is closed.
    virtual QFuture<void> disconnectFromServer() = 0;
    // For a tab brought back from a saved session: neither the keyring nor the server is asked
    // until the user opens the connection in the tab.
    virtual void deferConnectionUntilOpened() = 0;

    // The browser of `tab`, or null for a local tab or a browser without this interface.
    static RemoteTabBrowser* of(const TabState& tab);
};

#define RemoteTabBrowser_iid "co.quenby.Tessaplume.RemoteTabBrowser"
Q_DECLARE_INTERFACE(RemoteTabBrowser, RemoteTabBrowser_iid)
