#pragma once

#include <QStringView>

#include <optional>

// Stored enumerations are kept by their raw names (the case names). Each enumeration declares
// `QString rawName(E)` and specialises `fromRaw<E>`, which gives the case whose raw name is
// exactly `raw`, or nothing; the reader decides what an unknown name falls back to.
template <typename Enum>
std::optional<Enum> fromRaw(QStringView raw);
