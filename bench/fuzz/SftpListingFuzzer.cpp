// Feeds arbitrary rows to the assembly of an SFTP folder listing: names, long names and
// attributes as libssh hands over what a server sent. Every entry kept stays in its folder, has
// no negative size, and the listing comes folders first.

#include "FuzzSupport.h"

#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"
#include "Infrastructure/RemoteFileSystem/RemoteListingOrder.h"
#include "Infrastructure/RemoteFileSystem/SFTPListingEntry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString folders[] = {QStringLiteral("."), QStringLiteral("/"), QStringLiteral("/pub/in")};
    const QString& folder = folders[input.ConsumeIntegralInRange<int>(0, 2)];
    QList<RemoteFileEntry> entries;
    while (input.remaining_bytes() > 0) {
        sftp_attributes_struct row{};
        row.flags = input.ConsumeIntegral<uint32_t>();
        row.permissions = input.ConsumeIntegral<uint32_t>();
        row.size = input.ConsumeIntegral<uint64_t>();
        row.mtime = input.ConsumeIntegral<uint32_t>();
        std::string name = input.ConsumeRandomLengthString(64);
        std::string longname = input.ConsumeRandomLengthString(64);
        row.name = input.ConsumeBool() ? name.data() : nullptr;
        row.longname = input.ConsumeBool() ? longname.data() : nullptr;
        const std::optional<RemoteFileEntry> entry = SFTPListingEntry::from(folder, row);
        if (!entry)
            continue;
        const QString prefix = folder == u"." ? QString() : folder.endsWith(u'/') ? folder : folder + u'/';
        require(RemoteEntryName::isAcceptable(entry->name) && entry->path == prefix + entry->name,
                "an entry stays in its folder");
        require(!entry->size || *entry->size >= 0, "a size is not negative");
        entries.append(*entry);
    }
    RemoteListingOrder::sortStandard(entries);
    for (qsizetype i = 1; i < entries.size(); ++i)
        require(entries.at(i - 1).isDirectory || !entries.at(i).isDirectory, "folders come first");
    return 0;
}
