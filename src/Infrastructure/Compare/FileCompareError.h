#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// Why a comparison ended without a result: a folder that cannot be listed at all, a file
// comparison of something that is no file or link, or the caller's cancellation (which the
// compare window shows nowhere).
class FileCompareError : public AppError {
public:
    enum class Case { cannotEnumerate, specialFile, cancelled };

    explicit FileCompareError(Case errorCase, QString folderName = {});

    Case errorCase() const { return m_case; }
    // The folder that could not be listed (cannotEnumerate only).
    const QString& folderName() const { return m_folderName; }

    // "compare.error.cannot_enumerate", "compare.error.special_file", "compare.error.cancelled".
    QString localizationKey() const override;
    // The localised text; for cannotEnumerate filled with the folder's name.
    QString description() const override;

private:
    Case m_case;
    QString m_folderName;
};
