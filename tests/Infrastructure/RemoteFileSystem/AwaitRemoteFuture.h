#pragma once

#include "Domain/Models/RemoteFileSystemError.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <type_traits>

// Blocking waits on a remote client's futures: the clients work on threads of their own, so the
// test's thread may block without an event loop.
namespace RemoteFuture {

// The future's result once it ends; what it failed with is thrown.
template <typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// The RemoteFileSystemError the future fails with; a test failure when it succeeds.
template <typename T> RemoteFileSystemError awaitError(QFuture<T> future)
{
    try {
        await(std::move(future));
    } catch (const RemoteFileSystemError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return RemoteFileSystemError::other({});
}

} // namespace RemoteFuture
