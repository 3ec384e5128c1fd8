#include "Infrastructure/FileSystem/ArchiveError.h"

#include "Domain/Support/Localization.h"

ArchiveError::ArchiveError(Domain domain, int code, QString detail)
    : m_domain(domain)
    , m_code(code)
    , m_detail(std::move(detail))
{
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
