#pragma once

#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"
#include "Infrastructure/FileSystem/CopyPacing.h"

#include <QString>

#include <memory>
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
    // Takes `descriptor`, open on the item at `path()` and locked by the caller, as that lock:
    // a file's copy locks the descriptor it writes through, with no second open.
    void adoptLock(int descriptor);

private:
    QString m_path;
    int m_lock = -1;
};

// Whether `name` has the exact form of our temporaries (dot, upper-case UUID, ".tptmp").
bool isTemporaryName(const QString& name);

// What a copy does when the flush of the target's folder after the final rename fails: a copy
// whose source stays can let it pass; a move that removes its source next must stop, so that a
// power cut cannot lose the item on both sides.
enum class FolderFlush { bestEffort, required };

// A copy written in full under its temporary name, not yet flushed nor in place. A job writes
// all of its copies first, flushes their volume once (`flushVolumeOf`), and only then gives each
// its name (`commit`), instead of flushing every file on its own. Destroyed uncommitted, it
// removes the temporary. One thread at a time.
class PendingCopy {
public:
    explicit PendingCopy(const QString& target);
    ~PendingCopy();
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    const QString& target() const { return m_target; }
    const QString& temporary() const { return m_claim.path(); }
    TemporaryClaim& claim() { return m_claim; }

    // Makes this copy's data durable on its own: the file's flush, or its volume's for a folder.
    void flush() const;

    // Gives the flushed copy its final name (see `copy` for `replacingExisting`); on failure the
    // temporary is removed. Returns what `replaceItem` returns. Does not flush the folder.
    QString commit(bool replacingExisting);

private:
    TemporaryClaim m_claim;
    QString m_target;
    bool m_committed = false;
};

// Writes the item at `source` under a temporary name beside `target`, with the counting, cancel,
// `expectedItems` and `pacing` rules of `copy`, and flushes nothing. Throws after removing what it wrote.
std::unique_ptr<PendingCopy> writeTemporary(const QString& source, const QString& target,
                                            const TransferCancellation& cancel,
                                            TransferProgressCounter& counter,
                                            std::optional<qint64> expectedItems = std::nullopt,
                                            const CopyPacing& pacing = {});

// Writes every file of the volume holding `folder` to disk (syncfs): one call for all the
// temporaries a job wrote there.
void flushVolumeOf(const QString& folder);

// Makes the names in `folder` durable (fsync of the folder, see `setFolderSync`): after the
// renames of a job, before any source they replace is removed. The errno of a failure, else 0;
// only this first flush hears of a failed write-back, so its answer decides.
int flushFolder(const QString& folder);

// Copies the item at `source` (a folder with everything inside; links stay links) to `target`.
// Without `replacingExisting` an item that appears at `target` meanwhile is never replaced and
// fails the copy. Counts one step per copied item and every byte written on `counter`, walking
// through each file's bytes as `pacing` says; a raised `cancel` stops before the next item (or
// the next step of a file) and throws FileTransferError::cancelled. When `expectedItems` is given and the
// copy holds another number of items, it never takes the final name and
// FileTransferError::incompleteCopy is thrown. Names inside a folder are carried as bytes, so
// every entry is copied exactly, whether or not its name is valid text. Returns what
// `replaceItem` returns. With `FolderFlush::required`, a failed flush of the target's folder
// throws PosixError after the copy took its name (the copy stays).
QString copy(const QString& source, const QString& target, bool replacingExisting,
             const TransferCancellation& cancel, TransferProgressCounter& counter,
             std::optional<qint64> expectedItems = std::nullopt, const CopyPacing& pacing = {},
             FolderFlush flush = FolderFlush::bestEffort);

// The call that flushes a folder's entries to the disk (fsync by default); tests stand in a disk
// that fails. Null restores fsync. Any thread.
using FolderSync = int (*)(int descriptor);
void setFolderSync(FolderSync sync);

// Puts the item at `replacement` in place of the one at `target` (a file, a link or a whole
// folder) and moves the replaced item to the Trash of its volume, where Put Back and Undo find
// it: returns its path there, or empty when nothing stood at `target` any more. Throws the
// Trash's FileSystemError when the Trash cannot take the old item (nothing changed then), or
// PosixError when the rename fails (the old item is put back first).
QString replaceItem(const QString& replacement, const QString& target);

// Removes the item at `path` with everything inside; nothing when it is gone already.
void removeItem(const QString& path);

// Removes the temporaries an interrupted earlier run left directly in `folder`: only items of the
// exact temporary form that no claim of this process names and no process holds locked (a link
// only once it is a minute old). A user's own ".notes.tptmp" stays. Ignores errors.
void sweepTempFiles(const QString& folder);

} // namespace AtomicCopy
