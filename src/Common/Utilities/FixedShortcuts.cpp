/*
 * Builds one table that pairs each fixed command with its key sequences and a label key, picking
 * the platform-dependent sequences at compile time, and answers lookups from it. The table is made
 * on the first call of `all` and kept; `keys` then indexes it by the command's enum value, and
 * `key` takes the first sequence of that result. The lookups hold only while the rows stand in the
 * order in which `FixedCommand` declares its values.
 */
#include "Common/Utilities/FixedShortcuts.h"

namespace {

// Shares its name with `FixedShortcuts::keys`. Code inside that namespace finds its own `keys`
// first, so `key` reaches the lookup while `table` reaches this helper.
QKeySequence keys(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeySequence(QKeyCombination(modifiers, key));
}

QList<FixedShortcut> table()
{
    // Qt reports the Command key as ControlModifier on macOS by default, so a shared row such as
    // undo means Command+Z there and Ctrl+Z elsewhere.
    constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers shiftCtrl = Qt::ControlModifier | Qt::ShiftModifier;
    constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
    constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
    using C = FixedCommand;
#ifdef Q_OS_MACOS
    const QList<QKeySequence> back{keys(ctrl, Qt::Key_BracketLeft)};
    const QList<QKeySequence> forward{keys(ctrl, Qt::Key_BracketRight)};
    const QList<QKeySequence> hidden{keys(shiftCtrl, Qt::Key_Period)};
    const QList<QKeySequence> up{keys(ctrl, Qt::Key_Up)};
    // Shift alone separates this from `back`, which uses the same bracket key.
    const QList<QKeySequence> previousTab{keys(shiftCtrl, Qt::Key_BracketLeft)};
    const QList<QKeySequence> nextTab{keys(shiftCtrl, Qt::Key_BracketRight)};
    const QList<QKeySequence> reload{keys(ctrl, Qt::Key_R)};
    const QList<QKeySequence> help{keys(ctrl, Qt::Key_Question)};
    const QList<QKeySequence> quickLookButton{keys(ctrl, Qt::Key_Y)};
    const QList<QKeySequence> redo{keys(shiftCtrl, Qt::Key_Z)};
#else
    const QList<QKeySequence> back{keys(alt, Qt::Key_Left)};
    const QList<QKeySequence> forward{keys(alt, Qt::Key_Right)};
    const QList<QKeySequence> hidden{keys(ctrl, Qt::Key_H)};
    const QList<QKeySequence> up{keys(alt, Qt::Key_Up)};
    // Order counts within a list: `key` returns the PageUp form, and the Tab form is reached only
    // through `keys`.
    const QList<QKeySequence> previousTab{keys(ctrl, Qt::Key_PageUp), keys(shiftCtrl, Qt::Key_Tab)};
    const QList<QKeySequence> nextTab{keys(ctrl, Qt::Key_PageDown), keys(ctrl, Qt::Key_Tab)};
    const QList<QKeySequence> reload{keys(none, Qt::Key_F5)};
    const QList<QKeySequence> help{keys(none, Qt::Key_F1)};
    // Redo takes Ctrl+Y too, as Linux file managers do; Quick Look keeps Space and Y.
    const QList<QKeySequence> quickLookButton;
    const QList<QKeySequence> redo{keys(shiftCtrl, Qt::Key_Z), keys(ctrl, Qt::Key_Y)};
#endif
    // A row's position must equal its command's enum value: `redo` has the value 4 and is the
    // fifth row. A row added, dropped or moved without the same change in the enum gives other
    // commands the wrong keys.
    return {
        {C::goBack, back, "shortcuts.reserved.go_back"},
        {C::goForward, forward, "shortcuts.reserved.go_forward"},
        {C::quickLookButton, quickLookButton, "toolbar.quick_look"},
        {C::undo, {keys(ctrl, Qt::Key_Z)}, "toolbar.undo"},
        {C::redo, redo, "menu.redo"},
        {C::newWindow, {keys(ctrl, Qt::Key_N)}, "shortcuts.reserved.new_window"},
        {C::toggleDeck, {keys(shiftCtrl, Qt::Key_B)}, "toolbar.toggle_tessaplume"},
        {C::newTab, {keys(ctrl, Qt::Key_T)}, "menu.new_tab"},
        {C::closeTab, {keys(ctrl, Qt::Key_W)}, "menu.close_tab"},
        {C::newFolder, {keys(shiftCtrl, Qt::Key_N)}, "menu.new_folder"},
        {C::quickLook, {keys(none, Qt::Key_Space)}, "filelist.menu.quick_look"},
        {C::getInfo, {keys(ctrl, Qt::Key_I)}, "filelist.menu.properties"},
        {C::selectAll, {keys(ctrl, Qt::Key_A)}, "menu.select_all"},
        {C::viewIcon, {keys(ctrl, Qt::Key_1)}, "menu.view_as_icon"},
        {C::viewList, {keys(ctrl, Qt::Key_2)}, "menu.view_as_list"},
        {C::viewColumn, {keys(ctrl, Qt::Key_3)}, "menu.view_as_column"},
        {C::toggleHidden, hidden, "menu.toggle_hidden"},
        // As the information panel of Linux file managers; no other command here takes F11.
        {C::toggleInspector, {keys(none, Qt::Key_F11)}, "menu.toggle_inspector"},
        {C::search, {keys(ctrl, Qt::Key_F)}, "menu.search"},
        {C::goUp, up, "filelist.menu.go_up"},
        {C::previousTab, previousTab, "menu.previous_tab"},
        {C::nextTab, nextTab, "menu.next_tab"},
        {C::reload, reload, "menu.reload"},
        {C::help, help, "menu.help"},
        {C::settings, {keys(ctrl, Qt::Key_Comma)}, "menu.settings"},
        {C::quit, {keys(ctrl, Qt::Key_Q)}, "menu.quit"},
    };
}

} // namespace

namespace FixedShortcuts {

const QList<FixedShortcut>& all()
{
    // Initialised once even when first calls race, and not changed afterwards, so references
    // handed out stay valid while the program runs.
    static const QList<FixedShortcut> shortcuts = table();
    return shortcuts;
}

const QList<QKeySequence>& keys(FixedCommand command)
{
    return all().at(static_cast<qsizetype>(command)).keys;
}

QKeySequence key(FixedCommand command)
{
    // `value(0)` yields a default, empty sequence for an empty list, as `quickLookButton` has
    // outside macOS; `at(0)` would be out of range there.
    return keys(command).value(0);
}

} // namespace FixedShortcuts
