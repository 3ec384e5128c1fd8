#pragma once

#include "Domain/Support/RawName.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The six panel slots of the main window. A slot is stored and sent by its raw name (tab
// sessions, the workspace file, tab-chip drags) and is the object of every per-panel command
// notification. The split layouts use the first four; the six-panel layout uses all of them.
enum class PanelID { left, right, bottomLeft, bottomRight, topMiddle, bottomMiddle };

// Every slot, in the order the coordinator creates, stashes and signs them.
inline constexpr std::array<PanelID, 6> allPanelIDs{PanelID::left,        PanelID::right,
                                                    PanelID::bottomLeft,  PanelID::bottomRight,
                                                    PanelID::topMiddle,   PanelID::bottomMiddle};

// The slot's raw name, equal to its case name ("bottomLeft").
QString rawName(PanelID panel);

// The slot whose raw name is exactly `raw` (case-sensitive), or nothing.
template <>
std::optional<PanelID> fromRaw<PanelID>(QStringView raw);

// Hashes by the raw name, so a slot hashes like the text it is stored as.
size_t qHash(PanelID panel, size_t seed = 0) noexcept;
