#pragma once

#include <QString>

#include <functional>

// A pre-order walk of a folder's visible tree, as the folder scans of a search need it: the
// folder itself is not visited; hidden items (a leading dot, or listed in their folder's ".hidden")
// are neither visited nor entered; a package (an application bundle) is visited as one entry
// without its contents; symbolic links are not followed; unreadable folders are passed over.
// Children are visited in name order, so the walk is the same on every run.
//
// Blocking; any thread. Stops after `limit` visits or when `visit` returns false.
class VisibleTreeWalk {
public:
    VisibleTreeWalk() = delete;

    // `visit(path, name)`; returns false when the folder cannot be listed at all.
    static bool walk(const QString& folderPath, qsizetype limit,
                     const std::function<bool(const QString& path, const QString& name)>& visit);
};
