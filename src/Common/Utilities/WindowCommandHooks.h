#pragma once

#include "Common/Utilities/KeyWindowKind.h"
#include "Common/Utilities/StandardEditAction.h"
#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/TerminalAppOption.h"
#include "Domain/Models/WorkspaceSnapshot.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

// What the command router needs of the window that owns it and of the widgets around it. Empty
// hooks do nothing (or report nothing): the window fills the ones it supports; the widget-side
// ones come from WindowCommandWidgetHooks.
struct WindowCommandHooks {
    // The window's pane layout, and setting a new one (the window lays itself out again).
    std::function<PaneStartupMode()> paneMode;
    std::function<void(PaneStartupMode)> setPaneMode;
    std::function<void()> toggleSidebar;

    // The window that has the keyboard; empty counts as the main window.
    std::function<KeyWindowKind()> keyWindow;
    std::function<void()> closeCompareWindow;

    // Whether a text editor of the key window has the focus, and an action sent to the focused
    // widget (or its nearest ancestor that has it); true when one took it.
    std::function<bool()> isEditingText;
    std::function<bool(StandardEditAction)> sendEditAction;

    // The window's own undo steps (the deck's edits), back and forth.
    std::function<void()> undoInWindow;
    std::function<void()> redoInWindow;

    // The saved workspaces in list order, for the Option-key switch.
    std::function<QList<WorkspaceSnapshot>()> workspaces;

    // Opens a folder in a terminal; empty uses TerminalLauncher.
    std::function<void(const QUrl&, TerminalAppOption)> openTerminal;
};
