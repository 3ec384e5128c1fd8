#pragma once

#include "Domain/Models/PanelID.h"
#include "Domain/Support/RawName.h"

#include <QChar>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>

// The eleven pane layouts of the main window, stored and exchanged by their case names. Each has
// a fixed successor (the layout-cycling command), a default shortcut (Control with
// `shortcutCharacter`), the panels it shows and the cells of its glyph. All constant, O(1).
enum class PaneStartupMode {
    single,
    dual,
    tripleHorizontal,
    dualVertical,
    tripleVertical,
    leftOneRightTwo,
    leftTwoRightOne,
    topOneBottomTwo,
    topTwoBottomOne,
    quad,
    sixPanel,
};

inline constexpr std::array<PaneStartupMode, 11> allPaneStartupModes{
    PaneStartupMode::single,           PaneStartupMode::dual,
    PaneStartupMode::tripleHorizontal, PaneStartupMode::dualVertical,
    PaneStartupMode::tripleVertical,   PaneStartupMode::leftOneRightTwo,
    PaneStartupMode::leftTwoRightOne,  PaneStartupMode::topOneBottomTwo,
    PaneStartupMode::topTwoBottomOne,  PaneStartupMode::quad,
    PaneStartupMode::sixPanel};

// The case name ("tripleHorizontal"), which is also the layout's identity.
QString rawName(PaneStartupMode mode);
// The layout named exactly `raw` (case-sensitive), or nothing.
template <> std::optional<PaneStartupMode> fromRaw<PaneStartupMode>(QStringView raw);

namespace PaneStartupModes {

// "settings.pane_startup.triple_horizontal" ...
QString localizationKey(PaneStartupMode mode);
// The following layout in declaration order; sixPanel wraps to single.
PaneStartupMode next(PaneStartupMode mode);
// The key of the default shortcut: "`" for single, "1" to "9" and then "0".
QChar shortcutCharacter(PaneStartupMode mode);
// The raw name of the rebindable shortcut action of the layout ("layoutTripleHorizontal"): the
// action three places after the layout's position in the action list.
QString shortcutActionName(PaneStartupMode mode);
// The panels the layout shows, in order.
QList<PanelID> visiblePanels(PaneStartupMode mode);
// One cell per visible panel, in a unit square with the origin top-left, for the layout glyph.
QList<QRectF> layoutCells(PaneStartupMode mode);

} // namespace PaneStartupModes

size_t qHash(PaneStartupMode mode, size_t seed = 0) noexcept;
