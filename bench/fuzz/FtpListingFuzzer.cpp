// Feeds arbitrary bytes to the FTP listing parsers as a server's LIST or NLST answer. Besides
// crashes it stops on any entry whose name could leave its folder.

#include "Infrastructure/RemoteFileSystem/FTPListingParser.h"
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QList<RemoteFileEntry>& entries, const QString& parent)
{
    for (const RemoteFileEntry& entry : entries) {
        if (!RemoteEntryName::isAcceptable(entry.name)
            || entry.path != FTPListingParser::joinPath(parent, entry.name))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString parent = QStringLiteral("/pub/in");
    check(FTPListingParser::parseList(text, parent), parent);
    check(FTPListingParser::parseNameList(text, parent), parent);
    return 0;
}
