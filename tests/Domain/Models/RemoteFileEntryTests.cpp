#include "Domain/Models/RemoteFileEntry.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(RemoteFileEntry, EqualityTakesEveryFieldWhileIdentityIsThePath)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const RemoteFileEntry base{"/srv/a.txt", "a.txt", false, 10, when};

    RemoteFileEntry otherSize = base;
    otherSize.size = 11;
    RemoteFileEntry noSize = base;
    noSize.size.reset();
    RemoteFileEntry otherDate = base;
    otherDate.modifiedAt = when.addSecs(1);
    RemoteFileEntry folder = base;
    folder.isDirectory = true;

    for (const RemoteFileEntry& changed : {otherSize, noSize, otherDate, folder}) {
        EXPECT_NE(changed, base);
        EXPECT_EQ(changed.id(), base.id());
    }
    EXPECT_EQ(QSet<RemoteFileEntry>({base, otherSize, noSize, otherDate, folder}).size(), 5);
}

TEST(RemoteFileEntry, EntriesWithoutSizeAndDateCompareAndHashEqual)
{
    const RemoteFileEntry a{"/b/", "b", true, std::nullopt, std::nullopt};
    const RemoteFileEntry b{"/b/", "b", true, std::nullopt, std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<RemoteFileEntry>({a, b}).size(), 1);

    // An absent size is not the same as a size of 0.
    RemoteFileEntry zero = a;
    zero.size = 0;
    EXPECT_NE(zero, a);
}

TEST(RemoteFileEntry, TheSameInstantInAnotherZoneIsEqualAndHashesEqual)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const RemoteFileEntry a{"/x", "x", false, 1, utc};
    const RemoteFileEntry b{"/x", "x", false, 1, utc.toOffsetFromUtc(3600)};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}
