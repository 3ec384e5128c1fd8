#pragma once

class QKeyEvent;

// The keys the folder views (table, icon grid, column browser) share, read one way for all of
// them: Space previews, Return and Enter act on the selection (a rename), Ctrl+A selects all, the
// arrow keys move (Shift extends). Each view decides what a move means in its own geometry and
// hands every other key to its base class. Pure function of the event.
namespace ItemViewKeys {

enum class Action { none, quickLook, returnKey, selectAll, left, right, up, down };

struct Press {
    Action action = Action::none;
    // Shift held: an arrow grows the selection instead of moving it.
    bool extend = false;
    bool isArrow() const
    {
        return action == Action::left || action == Action::right || action == Action::up
               || action == Action::down;
    }
};

Press read(const QKeyEvent& event);

} // namespace ItemViewKeys
