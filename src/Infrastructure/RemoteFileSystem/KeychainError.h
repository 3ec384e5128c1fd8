#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A failed keyring request: the keyring's status code as it was reported (the backend's error
// number), for the caller to log or show. The backend's own text is kept for logs.
class KeychainError : public AppError {
public:
    enum class Case {
        // Adding the new item failed.
        saveFailed,
        // Removing the old item before a save failed for another reason than its absence.
        deleteFailed,
        // An item may exist but could not be read (keyring locked or unreachable, or its data is
        // not text).
        readFailed,
    };

    static KeychainError saveFailed(int status, const QString& detail = {});
    static KeychainError deleteFailed(int status, const QString& detail = {});
    static KeychainError readFailed(int status, const QString& detail = {});

    Case errorCase() const { return m_case; }
    int status() const { return m_status; }
    const QString& detail() const { return m_detail; }

    QString localizationKey() const override;
    QString description() const override;

private:
    KeychainError(Case errorCase, int status, const QString& detail);

    Case m_case;
    int m_status;
    QString m_detail;
};
