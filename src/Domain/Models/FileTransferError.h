#pragma once

#include "Domain/Support/AppError.h"

#include <QtGlobal>

// Failures of a local copy or move. Validation and the space preflight run before any item, so
// `insufficientSpace`, `cannotMoveIntoSelfOrDescendant` and `sameLocation` stop the whole
// request; `cancelled` and `verificationFailed` concern one item, which the engine records as
// cancelled or failed. The remote engine throws `cancelled` as well. Any thread.
class FileTransferError : public AppError {
public:
    enum class Case {
        // The destination volume has less free space than the sources need.
        insufficientSpace,
        // The destination is one of the sources or lies inside one (copy and move alike).
        cannotMoveIntoSelfOrDescendant,
        // A move whose target is the source itself.
        sameLocation,
        // The job was cancelled while an item was copied.
        cancelled,
        // A copied item failed its check against the source.
        verificationFailed,
        // A folder's copy holds another number of items than its scan counted.
        incompleteCopy,
    };

    static FileTransferError insufficientSpace(qint64 requiredBytes, qint64 availableBytes);
    static FileTransferError cannotMoveIntoSelfOrDescendant();
    static FileTransferError sameLocation();
    static FileTransferError cancelled();
    static FileTransferError verificationFailed();
    static FileTransferError incompleteCopy();

    Case errorCase() const { return m_case; }
    // The byte counts of `insufficientSpace`; 0 for the other cases.
    qint64 requiredBytes() const { return m_requiredBytes; }
    qint64 availableBytes() const { return m_availableBytes; }

    // "transfer.error.into_self"; "transfer.error.insufficient_space %@ %@" (the required and the
    // available size); empty for `sameLocation`; the generic error pattern for the last two.
    QString localizationKey() const override;
    // The text for the user. Empty for `sameLocation`, which shows no message at all: the move
    // would change nothing. `cancelled` and `verificationFailed` have no wording of their own and
    // read as a generic failure naming the error domain and case number.
    QString description() const override;

    bool operator==(const FileTransferError& other) const
    {
        return m_case == other.m_case && m_requiredBytes == other.m_requiredBytes
               && m_availableBytes == other.m_availableBytes;
    }

private:
    explicit FileTransferError(Case errorCase, qint64 requiredBytes = 0, qint64 availableBytes = 0)
        : m_case(errorCase)
        , m_requiredBytes(requiredBytes)
        , m_availableBytes(availableBytes)
    {
    }

    Case m_case;
    qint64 m_requiredBytes;
    qint64 m_availableBytes;
};
