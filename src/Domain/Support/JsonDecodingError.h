#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A JSON document that does not have the exact form of its record. Decoding is all or nothing:
// the first faulty member fails the whole document, and the error names that member's path
// ("workspaces[0].panels[2].tabs").
class JsonDecodingError : public AppError {
public:
    enum class Case {
        malformedDocument, // not JSON at all, or not the expected top-level kind
        missingMember,     // a required member is absent
        nullValue,         // a required member is null
        wrongType,         // a member has another JSON type than its field
        invalidValue,      // right JSON type, unreadable content (UUID, URL, date, Base64, integer)
    };

    JsonDecodingError(Case errorCase, QString path, QString detail = {});

    Case errorCase() const { return m_case; }
    // Where the fault is: member names joined by "." and array positions in brackets; empty for
    // the document itself.
    const QString& path() const { return m_path; }
    const QString& detail() const { return m_detail; }

    QString localizationKey() const override;
    QString description() const override;

private:
    Case m_case;
    QString m_path;
    QString m_detail;
};
