#pragma once

#include <QDateTime>
#include <QString>

// Removes what earlier runs left in the private temporary folder: drag-out folders of remote
// files ("Tessaplume-RemoteDrag-…") that a receiving program has had time to take, and list files
// of file-manager hand-overs ("handover-…") that no app read. Entries with other names are never
// touched. Any thread; reads and removes on the calling thread.
namespace StagingSweep {

inline constexpr qint64 kMaxAgeSeconds = 300;

// Removes every drag-out folder and list file in `folder` last modified more than
// `kMaxAgeSeconds` before `now` (an unreadable date counts as old). Returns how many were removed.
int sweep(const QString& folder, const QDateTime& now);

} // namespace StagingSweep
