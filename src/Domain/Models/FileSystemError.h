#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A failure of the local file system as the file-system repository and the Trash report it: the
// kind of failure, the system's error number and the path it concerns. Thrown as an exception and
// carried by futures; callers log `description()` and show it to the user.
class FileSystemError : public AppError {
public:
    enum class Case {
        notFound,
        alreadyExists,
        permissionDenied,
        notAFolder,
        isAFolder,
        folderNotEmpty,
        noSpace,
        readOnlyVolume,
        crossVolume,
        // A name that would change which path an operation touches ("a/b", "..", "", NUL).
        invalidName,
        // No Trash folder can hold the item (none on its volume, or it cannot be made).
        trashUnavailable,
        // Any other system error; `code()` and the system's text say which.
        other,
    };

    FileSystemError(Case errorCase, QString path, int code = 0);

    // The case for a system error number, with that number kept as `code()`.
    static FileSystemError fromErrno(int code, const QString& path);

    Case errorCase() const { return m_case; }
    // The system error number (errno), 0 when the failure came from no system call.
    int code() const { return m_code; }
    const QString& path() const { return m_path; }

    // "filesystem.error.<case>"; its text takes the item's name as "%@" (and `other` the system's
    // text as a second one).
    QString localizationKey() const override;
    QString description() const override;

private:
    Case m_case;
    QString m_path;
    int m_code;
};
