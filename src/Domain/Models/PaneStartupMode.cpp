#include "Domain/Models/PaneStartupMode.h"

namespace {

struct Layout {
    const char* rawName;
    const char* keySuffix;
    char shortcutCharacter;
    const char* actionName;
    QList<PanelID> panels;
    QList<QRectF> cells;
};

const std::array<Layout, 11>& layouts()
{
    using P = PanelID;
    constexpr double third = 1.0 / 3.0;
    constexpr double twoThirds = 2.0 / 3.0;
    static const std::array<Layout, 11> table{{
        {"single", "single", '`', "layoutSingle", {P::left}, {{0, 0, 1, 1}}},
        {"dual",
         "dual",
         '1',
         "layoutDual",
         {P::left, P::right},
         {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {"tripleHorizontal",
         "triple_horizontal",
         '2',
         "layoutTripleHorizontal",
         {P::left, P::right, P::bottomLeft},
         {{0, 0, third, 1}, {third, 0, third, 1}, {twoThirds, 0, third, 1}}},
        {"dualVertical",
         "dual_vertical",
         '3',
         "layoutDualVertical",
         {P::left, P::bottomLeft},
         {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}}},
        {"tripleVertical",
         "triple_vertical",
         '4',
         "layoutTripleVertical",
         {P::left, P::bottomLeft, P::bottomRight},
         {{0, 0, 1, third}, {0, third, 1, third}, {0, twoThirds, 1, third}}},
        {"leftOneRightTwo",
         "left_one_right_two",
         '5',
         "layoutLeftOneRightTwo",
         {P::left, P::right, P::bottomRight},
         {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {"leftTwoRightOne",
         "left_two_right_one",
         '6',
         "layoutLeftTwoRightOne",
         {P::left, P::bottomLeft, P::right},
         {{0, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0, 0.5, 1}}},
        {"topOneBottomTwo",
         "top_one_bottom_two",
         '7',
         "layoutTopOneBottomTwo",
         {P::left, P::bottomLeft, P::bottomRight},
         {{0, 0, 1, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {"topTwoBottomOne",
         "top_two_bottom_one",
         '8',
         "layoutTopTwoBottomOne",
         {P::left, P::right, P::bottomLeft},
         {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 1, 0.5}}},
        {"quad",
         "quad",
         '9',
         "layoutQuad",
         {P::left, P::right, P::bottomLeft, P::bottomRight},
         {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {"sixPanel",
         "six_panel",
         '0',
         "layoutSixPanel",
         {P::left, P::topMiddle, P::right, P::bottomLeft, P::bottomMiddle, P::bottomRight},
         {{0, 0, third, 0.5},
          {third, 0, third, 0.5},
          {twoThirds, 0, third, 0.5},
          {0, 0.5, third, 0.5},
          {third, 0.5, third, 0.5},
          {twoThirds, 0.5, third, 0.5}}},
    }};
    return table;
}

const Layout& layout(PaneStartupMode mode)
{
    return layouts()[static_cast<size_t>(mode)];
}

} // namespace

QString rawName(PaneStartupMode mode)
{
    return QString::fromLatin1(layout(mode).rawName);
}

template <> std::optional<PaneStartupMode> fromRaw<PaneStartupMode>(QStringView raw)
{
    for (PaneStartupMode mode : allPaneStartupModes) {
        if (raw == QLatin1StringView(layout(mode).rawName))
            return mode;
    }
    return std::nullopt;
}

namespace PaneStartupModes {

QString localizationKey(PaneStartupMode mode)
{
    return QStringLiteral("settings.pane_startup.") + QString::fromLatin1(layout(mode).keySuffix);
}

PaneStartupMode next(PaneStartupMode mode)
{
    const size_t position = (static_cast<size_t>(mode) + 1) % allPaneStartupModes.size();
    return allPaneStartupModes[position];
}

QChar shortcutCharacter(PaneStartupMode mode)
{
    return QChar::fromLatin1(layout(mode).shortcutCharacter);
}

QString shortcutActionName(PaneStartupMode mode)
{
    return QString::fromLatin1(layout(mode).actionName);
}

QList<PanelID> visiblePanels(PaneStartupMode mode)
{
    return layout(mode).panels;
}

QList<QRectF> layoutCells(PaneStartupMode mode)
{
    return layout(mode).cells;
}

} // namespace PaneStartupModes

size_t qHash(PaneStartupMode mode, size_t seed) noexcept
{
    return qHash(rawName(mode), seed);
}
