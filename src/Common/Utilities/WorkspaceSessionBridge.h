#pragma once

#include "Domain/Models/LayoutRatios.h"
#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/WorkspaceSnapshot.h"

class ModelContext;
class NavigationCoordinator;
class SessionBookmarkScope;
class UserDefaults;

// Moves the window's state in and out of workspace snapshots: the tabs of all six panels, the
// pane layout, the active panel and the split ratios of a workspace, which mirror thirteen
// user-defaults keys. Panels are always walked in PanelID order, shown or not. Nothing here
// reports or logs a failure: what cannot be saved or found falls back quietly. Main thread.
namespace WorkspaceSessionBridge {

// `meta` with the window's content: every panel's tabs (a local folder outside the home scope
// with bookmark data, a remote tab by its connection's id), `paneMode`, the active panel, the
// ratios and `updatedAt` now. Changes nothing in the window. O(tabs).
WorkspaceSnapshot capture(const NavigationCoordinator& coordinator, PaneStartupMode paneMode,
                          const WorkspaceSnapshot& meta, const UserDefaults& defaults);
WorkspaceSnapshot capture(const NavigationCoordinator& coordinator, PaneStartupMode paneMode,
                          const WorkspaceSnapshot& meta);

// Shows `snapshot` in the window: releases the scope's earlier accesses, rebuilds every panel's
// tabs from its first record of that name (local tabs from their bookmark, else their path;
// remote tabs only while their saved connection exists), gives a panel left without tabs one
// home tab, applies the ratios and the active panel (left when unknown). Returns the pane layout
// to show (single when unknown). Never writes to the workspace store.
PaneStartupMode restore(const WorkspaceSnapshot& snapshot, NavigationCoordinator& coordinator,
                        SessionBookmarkScope& scope, ModelContext& context, UserDefaults& defaults);
PaneStartupMode restore(const WorkspaceSnapshot& snapshot, NavigationCoordinator& coordinator,
                        SessionBookmarkScope& scope, ModelContext& context);

// The ratios stored under the thirteen keys; a key that is unset or holds no number gives no
// value.
LayoutRatios currentLayout(const UserDefaults& defaults);
LayoutRatios currentLayout();

// Stores every ratio that has a value; keys of the others keep what they hold.
void applyLayout(const LayoutRatios& layout, UserDefaults& defaults);
void applyLayout(const LayoutRatios& layout);

} // namespace WorkspaceSessionBridge
