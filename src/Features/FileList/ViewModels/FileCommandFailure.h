#pragma once

#include <QString>

#include <exception>

// How the file commands of a panel read the error a failed future carries. Any thread.
namespace FileCommandFailure {

// The text logged after "<operation> failed: " and shown to the user: an AppError's description,
// else the exception's own text.
QString describe(const std::exception_ptr& failure);

// The item was already gone (a FileSystemError of the not-found case).
bool isNoSuchFile(const std::exception_ptr& failure);

} // namespace FileCommandFailure
