/*
 * Accepts names that stay one path component when joined: "..a" passes, ".." does not.
 */
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

namespace RemoteEntryName {

bool isAcceptable(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
           && !name.contains(QChar(0));
}

} // namespace RemoteEntryName
