#include "Infrastructure/FileSystem/ArchiveError.h"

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
    return (m_domain == Domain::zip ? QStringLiteral("zip exit status ")
                                    : QStringLiteral("ditto -xk exit status "))
           + QString::number(m_code);
}
