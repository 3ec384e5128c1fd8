#pragma once

#include <QString>
#include <QStringList>

// The temporary names remote uploads are being written under ("." + a new UUID + ".tptmp" in the
// target's folder), kept in "remote-uploads.json" in the app's data folder from before the first
// byte is sent until the temporary is renamed into place or removed. A temporary that a killed
// app, a lost connection or a failed removal left on a server is thus known as ours and removed
// later, while the temporaries of uploads that still run are left alone, in this process or in
// any other that shares the data folder (two sessions on one network home, two displays): each
// entry names its owner (host and process) and a lock file in "remote-upload-locks" that the
// owner holds (flock) while the upload runs; the kernel lets it go when the owner ends, on every
// host that shares the folder's locks. Without a lock to test, an owner on this host counts as
// running while its process lives, and one on another host always does. Servers are told apart by
// a key of the caller's ("sftp://user@host:22").
// Any thread; each change rewrites the small file, durably, under a lock of its own, so that
// processes do not lose each other's entries: callers note and forget many names in one change.
// A damaged file is moved aside and logged.
namespace RemoteUploadJournal {

// Notes `paths` on `server` as uploads of this process in progress, in one change, holding one
// lock for them all until the last of them is let go.
void record(const QString& server, const QStringList& paths);
inline void record(const QString& server, const QString& path)
{
    record(server, QStringList{path});
}
// The upload of `path` no longer runs (its share of the lock is let go); it stays noted until
// forgotten.
void release(const QString& server, const QString& path);
// `paths` are gone from the server (renamed into place or removed) or were never used: no longer
// noted, in one change.
void forget(const QString& server, const QStringList& paths);
inline void forget(const QString& server, const QString& path)
{
    forget(server, QStringList{path});
}
// The noted temporaries directly inside `folder` on `server` whose upload no longer runs.
QStringList leftovers(const QString& server, const QString& folder);
// The noted temporaries anywhere on `server` whose upload no longer runs.
QStringList leftovers(const QString& server);
// Removes the lock files that no entry names and no upload holds: those of entries lost with a
// damaged journal (moved aside), or whose entry could not be written.
void removeUnclaimedLocks();

} // namespace RemoteUploadJournal
