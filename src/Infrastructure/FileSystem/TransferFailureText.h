#pragma once

#include <QString>

#include <exception>

// The text a failed item of a copy or move shows in the summary ("transfer.fail.permission" ...),
// else the error's own description. Any thread.
QString transferFailureText(const std::exception_ptr& error);
