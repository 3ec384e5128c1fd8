#include "Common/Utilities/SessionBookmarkScope.h"

#include "Infrastructure/Platform/ItemReference.h"

SessionBookmarkScope::SessionBookmarkScope(QObject* parent)
    : QObject(parent)
{
}

SessionBookmarkScope::~SessionBookmarkScope()
{
    releaseAll();
}

bool SessionBookmarkScope::startAccess(const QUrl& url)
{
    if (m_held.contains(url))
        return true;
    if (!ItemReference::startAccessing(url))
        return false;
    m_held.append(url);
    return true;
}

void SessionBookmarkScope::releaseAll()
{
    for (const QUrl& url : std::as_const(m_held))
        ItemReference::stopAccessing(url);
    m_held.clear();
}
