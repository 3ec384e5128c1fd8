#include "Domain/Models/FileTransferError.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"

#include <QLocale>

namespace {

const char* const kGenericPattern = "The operation couldn’t be completed. (%@ error %lld.)";

QString fileByteCount(qint64 bytes)
{
    return DataSizeText::format(bytes);
}

} // namespace

FileTransferError FileTransferError::insufficientSpace(qint64 requiredBytes, qint64 availableBytes)
{
    return FileTransferError(Case::insufficientSpace, requiredBytes, availableBytes);
}

FileTransferError FileTransferError::cannotMoveIntoSelfOrDescendant()
{
    return FileTransferError(Case::cannotMoveIntoSelfOrDescendant);
}

FileTransferError FileTransferError::sameLocation()
{
    return FileTransferError(Case::sameLocation);
}

FileTransferError FileTransferError::cancelled()
{
    return FileTransferError(Case::cancelled);
}

FileTransferError FileTransferError::verificationFailed()
{
    return FileTransferError(Case::verificationFailed);
}

FileTransferError FileTransferError::incompleteCopy()
{
    return FileTransferError(Case::incompleteCopy);
}

QString FileTransferError::localizationKey() const
{
    switch (m_case) {
    case Case::insufficientSpace:
        return QStringLiteral("transfer.error.insufficient_space %@ %@");
    case Case::cannotMoveIntoSelfOrDescendant:
        return QStringLiteral("transfer.error.into_self");
    case Case::sameLocation:
        return {};
    case Case::cancelled:
    case Case::verificationFailed:
    case Case::incompleteCopy:
        return QString::fromUtf8(kGenericPattern);
    }
    Q_UNREACHABLE();
    return {};
}

QString FileTransferError::description() const
{
    switch (m_case) {
    case Case::insufficientSpace:
        return L10n::format(localizationKey(),
                            {fileByteCount(m_requiredBytes), fileByteCount(m_availableBytes)});
    case Case::cannotMoveIntoSelfOrDescendant:
        return L10n::text(localizationKey());
    case Case::sameLocation:
        return {};
    case Case::cancelled:
    case Case::verificationFailed:
    case Case::incompleteCopy:
        return L10n::format(localizationKey(), {QStringLiteral("Tessaplume.FileTransferError"),
                                                QString::number(static_cast<int>(m_case))});
    }
    Q_UNREACHABLE();
    return {};
}
