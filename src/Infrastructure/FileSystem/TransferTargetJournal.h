#pragma once

#include <QString>
#include <QStringList>

// The folders copies and moves have written into, kept in "transfer-targets" in the app's data
// folder so that temporaries a crash left there are swept at the next start instead of waiting
// for the next copy into the same folder. Any thread; each call reads or rewrites the small file.
namespace TransferTargetJournal {

// Notes `folder` as a target (once; the most recent 200 folders are kept).
void record(const QString& folder);

// The folders noted so far, most recent last.
QStringList folders();

// Sweeps the leftovers of every noted folder (AtomicCopy::sweepTempFiles) and forgets the
// folders. Run at start-up, before any job writes.
void sweepRecorded();

} // namespace TransferTargetJournal
