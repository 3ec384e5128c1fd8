#pragma once

#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"

#include <QString>

// Copies that never leave a half-written item under a final name: the copy is written to a
// hidden ".<UUID>.tptmp" item beside the target and then renamed into place. Failures throw
// PosixError (or FileTransferError::cancelled) after removing the temporary item. Any thread.
namespace AtomicCopy {

// A new hidden temporary path in the folder of `target`.
QString temporaryPathBeside(const QString& target);

// Copies the item at `source` (a folder with everything inside; links stay links) to `target`.
// Without `replacingExisting` an item that appears at `target` meanwhile is never replaced and
// fails the copy. Counts one step per copied item on `counter`; a raised `cancel` stops before
// the next item and throws FileTransferError::cancelled.
void copy(const QString& source, const QString& target, bool replacingExisting,
          const TransferCancellation& cancel, TransferProgressCounter& counter);

// Puts the item at `replacement` in place of the one at `target`: a file or link in one step, a
// folder by swapping and then removing the old one, so the target never goes missing.
void replaceItem(const QString& replacement, const QString& target);

// Removes the item at `path` with everything inside; nothing when it is gone already.
void removeItem(const QString& path);

// Removes ".*.tptmp" items an interrupted earlier run left directly in `folder`; ignores errors.
void sweepTempFiles(const QString& folder);

} // namespace AtomicCopy
