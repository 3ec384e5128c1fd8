#include "Features/Workspaces/Views/WorkspaceSymbols.h"

namespace WorkspaceSymbols {

QString escapedForAction(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace WorkspaceSymbols
