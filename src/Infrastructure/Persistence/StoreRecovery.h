#pragma once

#include "Infrastructure/Persistence/ObjectStoreError.h"

#include <QString>
#include <QStringList>

// What the app does when its object store fails to open: a damaged file is kept aside untouched
// and the app starts with a fresh store (the deck then comes back from its backup); any other
// failure (a newer app's file, a folder in the way) stops the start with its message, since a
// fresh store would not help. Pure rules plus the one file step; any thread.
namespace StoreRecovery {

enum class Action { startFresh, stop };

Action actionFor(ObjectStoreError::Case failure);

// The store file and the files SQLite keeps beside it ("-wal", "-shm"): a fresh store must not
// pick up the damaged one's journal.
QStringList filesOf(const QString& storePath);

// Moves every file of the store at `storePath` aside (".corrupt-<time>") and returns the new
// path of the store file itself, or an empty text when it could not be moved.
QString keepDamaged(const QString& storePath);

// The text the user is shown after a fresh start, naming where the damaged file was kept.
QString noticeText(const QString& keptAs);

} // namespace StoreRecovery
