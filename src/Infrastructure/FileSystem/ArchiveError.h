#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

#include <optional>

// A failed compression ("Tessaplume.Zip") or expansion ("Tessaplume.Unzip"): the system error
// number when there is one, else 1, and the reason (an entry refused for leaving the folder,
// damaged data, a full disk). Any thread.
class ArchiveError : public AppError {
public:
    enum class Domain { zip, unzip };
    // The safety limit that stopped an expansion, if one did.
    enum class Limit { none, entryCount, expandedSize, compressionRatio };

    ArchiveError(Domain domain, int code, QString detail);

    // An expansion stopped by `limit`; `detail` says which limit and where it stands.
    static ArchiveError limitReached(Limit limit, QString detail);
    // An expansion stopped by the compression-ratio limit: `archiveBytes` expand to at least
    // `expandedBytes`. When those fit the free space where they go (`fitsFreeSpace`), the user
    // may expand the archive anyway.
    static ArchiveError denseArchive(qint64 archiveBytes, qint64 expandedBytes,
                                     bool fitsFreeSpace);

    Domain domain() const { return m_domain; }
    // "Tessaplume.Zip" or "Tessaplume.Unzip".
    QString domainName() const;
    int code() const { return m_code; }
    // What went wrong; may name paths from the archive.
    const QString& detail() const { return m_detail; }
    Limit limit() const { return m_limit; }
    // For a dense archive the user may expand anyway: the bytes it declares.
    const std::optional<qint64>& acceptableExpandedBytes() const { return m_acceptable; }

    // The domain name; the texts below have no key of their own.
    QString localizationKey() const override;
    // "The items could not be compressed: <detail>." or "The archive could not be expanded:
    // <detail>.", shown and logged.
    QString description() const override;

private:
    Domain m_domain;
    int m_code;
    QString m_detail;
    Limit m_limit = Limit::none;
    std::optional<qint64> m_acceptable;
};
