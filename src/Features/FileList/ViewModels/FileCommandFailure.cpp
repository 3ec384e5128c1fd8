/*
 * Both helpers rethrow the held exception and let the catch clauses sort it by type, so nothing is
 * thrown on to the caller.
 */
#include "Features/FileList/ViewModels/FileCommandFailure.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/AppError.h"

namespace FileCommandFailure {

QString describe(const std::exception_ptr& failure)
{
    // `failure` must hold an exception, since rethrowing a null pointer is undefined behaviour.
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool isNoSuchFile(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError& error) {
        return error.errorCase() == FileSystemError::Case::notFound;
    } catch (...) {
        return false;
    }
}

} // namespace FileCommandFailure
