#include "Infrastructure/FileSystem/ArchiveError.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/ArchiveService.h"

#include <cerrno>

ArchiveError::ArchiveError(Domain domain, int code, QString detail)
    : m_domain(domain)
    , m_code(code)
    , m_detail(std::move(detail))
{
}

ArchiveError ArchiveError::limitReached(Limit limit, QString detail)
{
    ArchiveError error(Domain::unzip, EFBIG, std::move(detail));
    error.m_limit = limit;
    return error;
}

ArchiveError ArchiveError::denseArchive(qint64 archiveBytes, qint64 expandedBytes,
                                        bool fitsFreeSpace)
{
    ArchiveError error = limitReached(
        Limit::compressionRatio,
        QStringLiteral("the archive would expand to %1, more than %2 times its size of %3 (a "
                       "limit against archives made to fill a disk)")
            .arg(DataSizeText::format(expandedBytes))
            .arg(ArchiveService::kMaximumCompressionRatio)
            .arg(DataSizeText::format(archiveBytes)));
    if (fitsFreeSpace)
        error.m_acceptable = expandedBytes;
    return error;
}

QString ArchiveError::domainName() const
{
    return m_domain == Domain::zip ? QStringLiteral("Tessaplume.Zip")
                                   : QStringLiteral("Tessaplume.Unzip");
}

QString ArchiveError::localizationKey() const
{
    return domainName();
}

QString ArchiveError::description() const
{
    return L10n::format(m_domain == Domain::zip ? QStringLiteral("archive.error.compress %@")
                                                : QStringLiteral("archive.error.expand %@"),
                        {m_detail});
}
