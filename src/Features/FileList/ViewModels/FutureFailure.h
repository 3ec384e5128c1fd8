#pragma once

#include <QFuture>
#include <QUnhandledException>

#include <exception>

namespace FutureFailure {

// The error a finished future carries; null when it succeeded or was cancelled. An error that
// QtConcurrent wrapped on its way out of a pool task comes back as it was thrown. Any thread.
template <typename T> std::exception_ptr of(QFuture<T>& future)
{
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& wrapped) {
        return wrapped.exception() ? wrapped.exception() : std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace FutureFailure
