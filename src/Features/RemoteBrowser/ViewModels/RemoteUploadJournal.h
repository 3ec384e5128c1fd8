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
// Any thread; each change rewrites the small file under a lock of its own, so that processes do
// not lose each other's entries. A damaged file is moved aside and logged.
namespace RemoteUploadJournal {

// Notes `path` on `server` as an upload of this process in progress, holding its lock.
void record(const QString& server, const QString& path);
// The upload of `path` no longer runs (its lock is let go); it stays noted until forgotten.
void release(const QString& server, const QString& path);
// `path` is gone from the server (renamed into place or removed): no longer noted.
void forget(const QString& server, const QString& path);
// The noted temporaries directly inside `folder` on `server` whose upload no longer runs.
QStringList leftovers(const QString& server, const QString& folder);
// The noted temporaries anywhere on `server` whose upload no longer runs.
QStringList leftovers(const QString& server);
// Removes the lock files that no entry names and no upload holds: those of entries lost with a
// damaged journal (moved aside), or whose entry could not be written.
void removeUnclaimedLocks();

} // namespace RemoteUploadJournal
