#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A failed compression ("Tessaplume.Zip") or expansion ("Tessaplume.Unzip"): the system error
// number when there is one, else 1, and the reason (an entry refused for leaving the folder,
// damaged data, a full disk). Any thread.
class ArchiveError : public AppError {
public:
    enum class Domain { zip, unzip };

    ArchiveError(Domain domain, int code, QString detail);

    Domain domain() const { return m_domain; }
    // "Tessaplume.Zip" or "Tessaplume.Unzip".
    QString domainName() const;
    int code() const { return m_code; }
    // What went wrong; may name paths from the archive.
    const QString& detail() const { return m_detail; }

    // The domain name; the texts below have no key of their own.
    QString localizationKey() const override;
    // "The items could not be compressed: <detail>." or "The archive could not be expanded:
    // <detail>.", shown and logged.
    QString description() const override;

private:
    Domain m_domain;
    int m_code;
    QString m_detail;
};
