#include "Infrastructure/FileSystem/TransferFailureText.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/PosixError.h"

#include <cerrno>

QString transferFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileTransferError& transferError) {
        if (transferError.errorCase() == FileTransferError::Case::insufficientSpace)
            return L10n::text("transfer.fail.no_space");
        if (transferError.errorCase() == FileTransferError::Case::verificationFailed)
            return L10n::text("transfer.fail.verification");
        if (transferError.errorCase() == FileTransferError::Case::incompleteCopy)
            return L10n::text("transfer.fail.incomplete");
        return transferError.description();
    } catch (const PosixError& failure) {
        switch (failure.errorNumber()) {
        case EPERM:
            return L10n::text("transfer.fail.sandbox");
        case ENOENT:
            return L10n::text("transfer.fail.not_found");
        case EACCES:
            return L10n::text("transfer.fail.permission");
        case ENOSPC:
            return L10n::text("transfer.fail.no_space");
        default:
            return failure.description();
        }
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
