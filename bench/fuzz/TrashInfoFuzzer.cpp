// Feeds arbitrary bytes to the reader of a ".trashinfo" record, as the info file of an item in
// the home Trash. Where the record says the item came from is an absolute, clean path, or
// nothing.

#include "FuzzSupport.h"

#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString trash = [] {
        const QString folder = freshFolder(QStringLiteral("Trash"));
        QDir().mkpath(folder + QStringLiteral("/files/item"));
        QDir().mkpath(folder + QStringLiteral("/info"));
        return folder;
    }();
    writeFile(trash + QStringLiteral("/info/item.trashinfo"), bytes(data, size));
    const std::optional<QString> original =
        TrashItemInfo::originalPath(trash + QStringLiteral("/files/item"), trash);
    if (original)
        require(original->startsWith(u'/') && QDir::cleanPath(*original) == *original
                    && !original->contains(QChar(0)),
                "an original path is absolute and clean");
    return 0;
}
