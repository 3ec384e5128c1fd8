#pragma once

#include <QFuture>
#include <QMap>
#include <QString>

// Whether the Secret Service on the session bus holds an item with `attributes` only in a locked
// collection. The keychain library reports such an item as missing when the user dismisses the
// unlock prompt, which would pass for "no secret stored"; this tells the two apart. False when no
// Secret Service answers. Main thread (or any thread with an event loop); never blocks.
namespace SecretServiceLockedItem {

QFuture<bool> exists(const QMap<QString, QString>& attributes);

} // namespace SecretServiceLockedItem
