// The libblkid functions that read a file system's label (see OnDemandLibrary.h).
#include "Infrastructure/OnDemandLibraries/OnDemandLibrary.h"

#include <blkid/blkid.h>

// clang-format off
TESSAPLUME_ON_DEMAND_ENTRY(blkid, blkid_probe, blkid_new_probe_from_filename, (const char* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(blkid, int, blkid_probe_enable_superblocks, (blkid_probe a0, int a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(blkid, int, blkid_probe_set_superblocks_flags, (blkid_probe a0, int a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(blkid, int, blkid_do_safeprobe, (blkid_probe a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(blkid, int, blkid_probe_lookup_value, (blkid_probe a0, const char* a1, const char** a2, size_t* a3), (a0, a1, a2, a3))
TESSAPLUME_ON_DEMAND_ENTRY(blkid, void, blkid_free_probe, (blkid_probe a0), (a0))
// clang-format on
