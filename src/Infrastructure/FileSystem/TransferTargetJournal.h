#pragma once

#include <QString>
#include <QStringList>

// The folders copies and moves have written into, kept in "transfer-targets" in the app's data
// folder so that temporaries a crash left there are swept at the next start instead of waiting
// for the next copy into the same folder. A move writes at both ends: a replacing move within a
// volume puts the item it replaces aside under a temporary name in the source's folder. Any
// thread; each call reads or rewrites the small file.
namespace TransferTargetJournal {

// Notes `folders` as written into (each once; the most recent 200 folders are kept). Only
// absolute folders are noted.
void record(const QStringList& folders);

// The folders noted so far, most recent last.
QStringList folders();

// Sweeps the leftovers of every noted folder it can reach (AtomicCopy::sweepTempFiles) and
// forgets those; a folder it cannot reach because its volume is not mounted now (a disk plugged
// out) stays noted for the next start, one removed from a mounted volume is forgotten. Run at
// start-up, before any job writes.
void sweepRecorded();

} // namespace TransferTargetJournal
