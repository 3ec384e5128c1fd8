#pragma once

#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/AwaitRemoteFuture.h"
#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include <QFuture>
#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Helpers shared by the S3 client tests: a client for a loopback endpoint that trusts the
// loopback certificate, and blocking waits on its futures.
namespace S3TestClient {

struct Messages {
    QMutex mutex;
    QStringList lines;
};

std::unique_ptr<S3RemoteFileSystem> make(const QString& endpoint, const QString& bucket = {},
                                         S3ClientOptions options = {},
                                         const QString& accessKeyID = QStringLiteral("S3RVER"),
                                         std::shared_ptr<Messages> messages = {});

using RemoteFuture::await;

// The RemoteFileSystemError the future ends with; a test failure when it ends otherwise.
template <typename T> RemoteFileSystemError errorOf(QFuture<T> future)
{
    try {
        await(future);
        ADD_FAILURE() << "expected a RemoteFileSystemError, got success";
    } catch (const RemoteFileSystemError& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "expected a RemoteFileSystemError, got " << error.what();
    }
    return RemoteFileSystemError::other(QStringLiteral("<no error>"));
}

} // namespace S3TestClient
