/*
 * Hands out the replacement catalog when one is set, else the GIO one, which the first shared()
 * call builds either way.
 */
#include "Infrastructure/OpenWith/ApplicationCatalog.h"

#include "Infrastructure/OpenWith/GioApplicationCatalog.h"

namespace {

ApplicationCatalog* replacement = nullptr;

} // namespace

ApplicationCatalog& ApplicationCatalog::shared()
{
    static GioApplicationCatalog desktop;
    return replacement ? *replacement : desktop;
}

void ApplicationCatalog::setShared(ApplicationCatalog* catalog)
{
    replacement = catalog;
}
