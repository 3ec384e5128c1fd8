/*
 * Caches the UTF-8 description so the returned pointer outlives the call.
 */
#include "Domain/Support/AppError.h"

const char* AppError::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = description().toUtf8();
    return m_what.constData();
}
