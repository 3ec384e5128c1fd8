#pragma once

#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"
#include "Infrastructure/FileSystem/CopyPacing.h"

#include <QString>

#include <optional>

// Copies that never leave a half-written item under a final name: the copy is written to a
// hidden ".<UUID>.tptmp" item beside the target and then renamed into place. Failures throw
// PosixError (or FileTransferError::cancelled) after removing the temporary item. Any thread.
namespace AtomicCopy {

// A hidden temporary path ".<UPPER-CASE UUID>.tptmp" in the folder of `target`, claimed for as
// long as the claim lives: sweeps in this process leave claimed paths alone, and once the item
// is made and `lock()`ed, sweeps in every process leave it alone too.
class TemporaryClaim {
public:
    explicit TemporaryClaim(const QString& target);
    ~TemporaryClaim();
    TemporaryClaim(const TemporaryClaim&) = delete;
    TemporaryClaim& operator=(const TemporaryClaim&) = delete;

    const QString& path() const { return m_path; }

    // Holds an advisory lock (flock) on the item now standing at `path()` until the claim ends;
    // the lock follows the item through a rename. Nothing for a symbolic link, which cannot be
    // locked.
    void lock();

private:
    QString m_path;
    int m_lock = -1;
};

// Whether `name` has the exact form of our temporaries (dot, upper-case UUID, ".tptmp").
bool isTemporaryName(const QString& name);

// Copies the item at `source` (a folder with everything inside; links stay links) to `target`.
// Without `replacingExisting` an item that appears at `target` meanwhile is never replaced and
// fails the copy. Counts one step per copied item and every byte written on `counter`, walking
// through each file's bytes as `pacing` says; a raised `cancel` stops before the next item (or
// the next step of a file) and throws FileTransferError::cancelled. When `expectedItems` is given and the
// copy holds another number of items, it never takes the final name and
// FileTransferError::incompleteCopy is thrown. Names inside a folder are carried as bytes, so
// every entry is copied exactly, whether or not its name is valid text. Returns what
// `replaceItem` returns.
std::optional<QString> copy(const QString& source, const QString& target, bool replacingExisting,
                            const TransferCancellation& cancel, TransferProgressCounter& counter,
                            std::optional<qint64> expectedItems = std::nullopt,
                            const CopyPacing& pacing = {});

// Puts the item at `replacement` in place of the one at `target`: a file or link in one step, a
// folder by swapping and then removing the old one, so the target never goes missing. Throws
// when the swap fails; once it succeeded, a failed removal of the old item is no failure: the
// path where the old item was left (a temporary name, never `replacement`'s) is returned.
std::optional<QString> replaceItem(const QString& replacement, const QString& target);

// Removes the item at `path` with everything inside; nothing when it is gone already.
void removeItem(const QString& path);

// Removes the temporaries an interrupted earlier run left directly in `folder`: only items of the
// exact temporary form that no claim of this process names and no process holds locked (a link
// only once it is a minute old). A user's own ".notes.tptmp" stays. Ignores errors.
void sweepTempFiles(const QString& folder);

} // namespace AtomicCopy
