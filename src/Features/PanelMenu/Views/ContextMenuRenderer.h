#pragma once

#include "Features/PanelMenu/ViewModels/ContextMenuEntry.h"

#include <QList>

#include <functional>

class QMenu;
class QWidget;
class UserDefaults;

// Turns the entries of ContextMenuModel into a QMenu: titles looked up (outside names shown as
// plain text), symbol and application icons, the key each rebindable entry is bound to now,
// disabled entries as built. Choosing an entry hands a copy of it to `perform`; a tag dot hands
// the tag row with the dot's tag name as its `title`. Main thread; the menu deletes itself once
// closed.
namespace ContextMenuRenderer {

using Perform = std::function<void(const ContextMenuEntry&)>;

QMenu* render(const QList<ContextMenuEntry>& entries, const Perform& perform,
              const UserDefaults& defaults, QWidget* parent);

// Replaces the entries of a menu `render` made, also while it is on screen.
void refill(QMenu* menu, const QList<ContextMenuEntry>& entries, const Perform& perform,
            const UserDefaults& defaults);

} // namespace ContextMenuRenderer
