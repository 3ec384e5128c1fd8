#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// What a panel's search covers: the shown (or a given) folder, or the whole computer.
enum class PanelSearchScope { currentFolder, allMac };

QString rawName(PanelSearchScope value);
// The case whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<PanelSearchScope> fromRaw<PanelSearchScope>(QStringView raw);

namespace PanelSearchScopes {
const QList<PanelSearchScope>& allCases();
} // namespace PanelSearchScopes
