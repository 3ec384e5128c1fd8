#pragma once

#include <QFuture>

#include <exception>

namespace FutureFailure {

// The error a finished future carries; null when it succeeded or was cancelled. Any thread.
template <typename T> std::exception_ptr of(QFuture<T>& future)
{
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace FutureFailure
