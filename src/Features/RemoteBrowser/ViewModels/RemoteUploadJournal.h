#pragma once

#include <QString>
#include <QStringList>

// The temporary names remote uploads are being written under ("." + a new UUID + ".tptmp" in the
// target's folder), kept in "remote-uploads.json" in the app's data folder from before the first
// byte is sent until the temporary is renamed into place or removed. A temporary that a killed
// app, a lost connection or a failed removal left on a server is thus known as ours, and the next
// upload into that folder removes it, while the temporaries of uploads still running in this
// process are left alone. Servers are told apart by a key of the caller's ("sftp://user@host:22").
// Any thread; each change rewrites the small file. A damaged file is moved aside and logged.
namespace RemoteUploadJournal {

// Notes `path` on `server` as an upload of this process in progress.
void record(const QString& server, const QString& path);
// The upload of `path` no longer runs; it stays noted until forgotten.
void release(const QString& server, const QString& path);
// `path` is gone from the server (renamed into place or removed): no longer noted.
void forget(const QString& server, const QString& path);
// The noted temporaries directly inside `folder` on `server` that no upload of this process is
// writing.
QStringList leftovers(const QString& server, const QString& folder);

} // namespace RemoteUploadJournal
