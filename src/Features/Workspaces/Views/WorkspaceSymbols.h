#pragma once

#include <QString>

// The small symbols the workspace views draw as text, and the escaping of names shown in action
// titles (an "&" would otherwise mark a mnemonic).
namespace WorkspaceSymbols {

inline const QString lock = QStringLiteral("\U0001F512");
inline const QString checkmark = QStringLiteral("\u2713");

QString escapedForAction(QString text);

} // namespace WorkspaceSymbols
