#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// Why bookmark data could not be made or resolved. `path` names the item concerned, when known.
class BookmarkError : public AppError {
public:
    enum class Case {
        notLocalFile,  // only local items can be bookmarked
        itemNotFound,  // the item (or the bookmarked path) does not exist
        malformedData, // the data is no bookmark of ours, or of a newer format
        scopeMissing,  // resolution asked for access, the bookmark was made without it
    };

    BookmarkError(Case errorCase, QString path);

    Case errorCase() const { return m_case; }
    const QString& path() const { return m_path; }

    QString localizationKey() const override;
    QString description() const override;

private:
    Case m_case;
    QString m_path;
};
