#pragma once

#include <QJsonObject>
#include <QLatin1StringView>

#include <array>
#include <optional>

class JsonNode;

// The split ratios that belong to a workspace: thirteen optional fractions of the window's width
// or height. An unset ratio is left out of the JSON object, and an absent or null member reads
// as unset. The ratios of the dual, dual-vertical and triple layouts are not part of it.
struct LayoutRatios {
    std::optional<double> quadH;
    std::optional<double> quadV;
    std::optional<double> sixH1;
    std::optional<double> sixH2;
    std::optional<double> sixV;
    std::optional<double> l1r2H;
    std::optional<double> l1r2V;
    std::optional<double> l2r1H;
    std::optional<double> l2r1V;
    std::optional<double> t1b2V;
    std::optional<double> t1b2H;
    std::optional<double> t2b1V;
    std::optional<double> t2b1H;

    bool operator==(const LayoutRatios&) const = default;

    // One field: its JSON member name and the user-defaults key whose value it carries.
    struct Field {
        QLatin1StringView name;
        QLatin1StringView settingsKey;
        std::optional<double> LayoutRatios::*member;
    };
    // The thirteen fields in the record's order.
    static const std::array<Field, 13>& fields();

    // Throws JsonDecodingError.
    static LayoutRatios decode(const JsonNode& node);
    QJsonObject encode() const;
};
