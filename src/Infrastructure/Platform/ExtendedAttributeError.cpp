#include "Infrastructure/Platform/ExtendedAttributeError.h"

#include <cerrno>
#include <system_error>

ExtendedAttributeError::ExtendedAttributeError(int errorNumber, QString operation, QString path,
                                               QString name)
    : m_errorNumber(errorNumber)
    , m_operation(std::move(operation))
    , m_path(std::move(path))
    , m_name(std::move(name))
{
}

bool ExtendedAttributeError::isNoSuchAttribute() const
{
    return m_errorNumber == ENODATA;
}

bool ExtendedAttributeError::isUnsupported() const
{
    return m_errorNumber == ENOTSUP;
}

QString ExtendedAttributeError::localizationKey() const
{
    return QStringLiteral("xattr.error.failed");
}

QString ExtendedAttributeError::description() const
{
    return QString::fromStdString(std::generic_category().message(m_errorNumber));
}
