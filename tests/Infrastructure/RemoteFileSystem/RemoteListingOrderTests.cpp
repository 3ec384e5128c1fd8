#include "Infrastructure/RemoteFileSystem/RemoteListingOrder.h"

#include <gtest/gtest.h>

namespace {

QList<RemoteFileEntry> entries(std::initializer_list<std::pair<const char*, bool>> items)
{
    QList<RemoteFileEntry> result;
    for (const auto& [name, isDirectory] : items)
        result.append({QStringLiteral("/") + name, QString::fromUtf8(name), isDirectory, {}, {}});
    return result;
}

QStringList names(const QList<RemoteFileEntry>& list)
{
    QStringList result;
    for (const RemoteFileEntry& entry : list)
        result.append(entry.name);
    return result;
}

} // namespace

TEST(RemoteListingOrder, FoldersFirstThenNamesWithNumbersByValue)
{
    auto list = entries({{"file10", false}, {"b", true}, {"File2", false}, {"A", true}});
    RemoteListingOrder::sortStandard(list);
    EXPECT_EQ(names(list), QStringList({"A", "b", "File2", "file10"}));

    list = entries({{"file10", false}, {"b", true}, {"File2", false}, {"A", true}});
    RemoteListingOrder::sortCaseInsensitive(list);
    EXPECT_EQ(names(list), QStringList({"A", "b", "file10", "File2"}));
}
