#include "FakeRemoteBrowser.h"

FakeRemoteBrowser::FakeRemoteBrowser(QUuid connection, bool canGoBack)
    : m_connection(connection)
    , m_canGoBack(canGoBack)
{
}

QFuture<void> FakeRemoteBrowser::navigateUp()
{
    ++calls->navigateUp;
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeRemoteBrowser::goBack()
{
    ++calls->goBack;
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeRemoteBrowser::disconnectFromServer()
{
    ++calls->disconnect;
    return QtFuture::makeReadyFuture();
}
