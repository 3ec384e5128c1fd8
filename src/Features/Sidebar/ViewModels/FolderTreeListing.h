#pragma once

#include "Features/Sidebar/ViewModels/FolderTreeChildSpec.h"

#include <QFuture>
#include <QList>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

// The folder tree's file-system side: listing one folder's subfolders (hidden entries and
// symbolic links left out, names in the standard name order), probing whether a folder has any,
// and the ancestor rule that unfolds the tree towards the active folder. Blocking functions run
// on any thread.
namespace FolderTreeListing {

// Rows deeper than this are never opened or probed.
inline constexpr int kMaxDepth = 32;

// The subfolders of `folder` as children of depth `childDepth`, each probed for subfolders unless
// `childDepth` is `kMaxDepth` or more. A folder that cannot be listed has none. Nothing when
// `cancelled` is raised (checked after listing, after sorting and before each probe).
std::optional<QList<FolderTreeChildSpec>> children(const QUrl& folder, int childDepth,
                                                   const std::atomic_bool& cancelled);
// The same on the shared pool; raise `cancelled` to abandon it.
QFuture<std::optional<QList<FolderTreeChildSpec>>>
childrenAsync(const QUrl& folder, int childDepth, std::shared_ptr<std::atomic_bool> cancelled);

// Whether `folder` has a visible subfolder that is not a symbolic link; false when unlistable.
bool containsSubfolder(const QUrl& folder);

// Whether `ancestor`'s standardised path is a proper prefix of `url`'s, ending at a "/"
// ("/a/Doc" is no ancestor of "/a/Documents"; the root is the ancestor of every other path).
bool isStrictAncestor(const QUrl& ancestor, const QUrl& url);

} // namespace FolderTreeListing
