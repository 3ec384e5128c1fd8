#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A failed edit of an item's attributes.
class FileAttributesError : public AppError {
public:
    enum class Case {
        // A system call failed; `errorNumber` says why.
        systemCall,
        // The name starts with a dot, which hides the item on this system whatever else is set.
        hiddenByName,
        // The item is a symbolic link, whose own permissions and lock cannot be changed here;
        // the link is never followed to change its target instead.
        symbolicLink,
        // The folder's ".hidden" list exists but cannot be read (`errorNumber` says why); it is
        // left as it is rather than rewritten without the names it holds.
        hiddenListUnreadable,
        // A tag name holds a comma, which other Linux tools read as two tags; `path` is the name.
        commaInTagName,
    };

    FileAttributesError(Case errorCase, int errorNumber, QString path);

    static FileAttributesError fromErrno(int errorNumber, int fallback, const QString& path);

    Case errorCase() const { return m_case; }
    int errorNumber() const { return m_errorNumber; }
    const QString& path() const { return m_path; }

    // "fileattributes.error.failed", "fileattributes.error.hidden_by_name",
    // "fileattributes.error.symbolic_link", "fileattributes.error.hidden_list_unreadable %@"
    QString localizationKey() const override;
    // The C library's text for a failed call; the key's text otherwise, with the C library's
    // reason for an unreadable list.
    QString description() const override;

private:
    Case m_case;
    int m_errorNumber;
    QString m_path;
};
