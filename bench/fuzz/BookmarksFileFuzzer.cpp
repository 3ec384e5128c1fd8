// Feeds arbitrary bytes to the decoder of "bookmarks.json", the backup of the deck and the
// sidebar favourites. What it decodes must encode and decode to the same records.

#include "FuzzSupport.h"

#include "Infrastructure/Persistence/BookmarkBackupService.h"

using namespace FuzzSupport;
using Snapshot = BookmarkBackupService::Snapshot;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Snapshot> snapshot = Snapshot::decode(bytes(data, size));
    if (!snapshot)
        return 0;
    require(Snapshot::decode(snapshot->encode()) == snapshot,
            "a decoded backup encodes to the same records");
    return 0;
}
