#pragma once

#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"

#include <QString>

// Copies that never leave a half-written item under a final name: the copy is written to a
// hidden ".<UUID>.tptmp" item beside the target and then renamed into place. Failures throw
// PosixError (or FileTransferError::cancelled) after removing the temporary item. Any thread.
namespace AtomicCopy {

// A hidden temporary path in the folder of `target`, claimed for as long as the claim lives:
// sweeps leave claimed items alone, so one job never removes another's work in progress.
class TemporaryClaim {
public:
    explicit TemporaryClaim(const QString& target);
    ~TemporaryClaim();
    TemporaryClaim(const TemporaryClaim&) = delete;
    TemporaryClaim& operator=(const TemporaryClaim&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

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

// Removes ".*.tptmp" items an interrupted earlier run left directly in `folder`, except those
// this process has claimed; ignores errors.
void sweepTempFiles(const QString& folder);

} // namespace AtomicCopy
