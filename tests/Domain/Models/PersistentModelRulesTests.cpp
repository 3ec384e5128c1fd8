#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/BookmarkNode.h"
#include "Domain/Models/FolderViewPreference.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/SmartFolder.h"
#include "Domain/Models/TabSession.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(FolderViewPreference, VisibleColumnsCodec)
{
    using C = FileListColumn;
    struct Write {
        FileListColumnSet written;
        const char* stored;
        FileListColumnSet readBack;
    };
    const Write writes[] = {
        {{C::name, C::tags, C::size}, "size,tags", {C::name, C::size, C::tags}},
        {{C::size}, "size", {C::name, C::size}},
        {{C::name}, "", FileListColumns::defaultVisible()},
        {{C::dateAdded, C::kind, C::lastUsed},
         "kind,lastUsed,dateAdded",
         {C::name, C::kind, C::lastUsed, C::dateAdded}},
    };
    for (const Write& w : writes) {
        FolderViewPreference preference;
        preference.setVisibleColumns(w.written);
        EXPECT_EQ(preference.visibleColumnsRaw(), QString::fromUtf8(w.stored));
        EXPECT_EQ(preference.visibleColumns(), w.readBack) << w.stored;
    }

    struct Read {
        const char* stored;
        FileListColumnSet expected;
    };
    const Read reads[] = {
        {"", FileListColumns::defaultVisible()},
        {"size,,tags,bogus", {C::name, C::size, C::tags}},
        {" size,tags", {C::name, C::tags}},
        {",", {C::name}},
        {"name", {C::name}},
    };
    for (const Read& r : reads)
        EXPECT_EQ(FolderViewPreference::decodeVisibleColumns(QString::fromUtf8(r.stored)),
                  r.expected)
            << r.stored;
}

TEST(FolderViewPreference, InitialiserAndSortFallback)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    FolderViewPreference preference(QStringLiteral("/data/photos"), FileListViewMode::icon, 96);
    EXPECT_EQ(preference.folderPath(), "/data/photos");
    EXPECT_EQ(preference.viewModeRaw(), "icon");
    EXPECT_EQ(preference.iconSize(), 96);
    EXPECT_EQ(preference.visibleColumnsRaw(), "");
    EXPECT_EQ(preference.sortDescriptor(), FileListSortDescriptor{});
    EXPECT_GE(preference.updatedAt(), before);

    preference.setSortColumnRaw(QStringLiteral("Modified"));
    preference.setSortAscending(false);
    EXPECT_EQ(preference.sortDescriptor(), (FileListSortDescriptor{FileListColumn::name, false}));
    preference.setViewModeRaw(QStringLiteral("cover"));
    EXPECT_EQ(preference.viewMode(), FileListViewMode::list);
}

TEST(PersistentModel, EqualAssignmentsStaySilent)
{
    SmartFolder folder;
    QSignalSpy nameSpy(&folder, &SmartFolder::nameChanged);
    QSignalSpy pathSpy(&folder, &SmartFolder::scopePathChanged);
    folder.setName(QStringLiteral("Reports"));
    folder.setName(QStringLiteral("Reports"));
    folder.setScopePath(QStringLiteral("/x"));
    folder.setScopePath(QStringLiteral("/x"));
    folder.setScopePath(std::nullopt);
    EXPECT_EQ(nameSpy.count(), 1);
    EXPECT_EQ(pathSpy.count(), 2);
}

TEST(SidebarFavorite, KindFallsBackToCustom)
{
    struct Case {
        const char* raw;
        SidebarFavoriteKind expected;
    };
    const Case cases[] = {
        {"downloads", SidebarFavoriteKind::downloads},
        {"music", SidebarFavoriteKind::music},
        {"Pictures", SidebarFavoriteKind::custom},
        {"trash", SidebarFavoriteKind::custom},
        {"", SidebarFavoriteKind::custom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarFavorite::kindFromRaw(QString::fromUtf8(c.raw)), c.expected) << c.raw;
    EXPECT_EQ(SidebarFavoriteKinds::allCases().first(), SidebarFavoriteKind::home);
    EXPECT_EQ(SidebarFavoriteKinds::allCases().last(), SidebarFavoriteKind::custom);
    EXPECT_EQ(SidebarFavoriteKinds::fromJson(QJsonValue("music")), SidebarFavoriteKind::music);
    EXPECT_EQ(SidebarFavoriteKinds::fromJson(QJsonValue("Music")), std::nullopt);
}

TEST(SidebarFavorite, InitialiserTakesNameFromUrlOnlyWhenNoneGiven)
{
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/home/ada/Projects/"));
    SidebarFavorite unnamed(url, SidebarFavoriteKind::custom, std::nullopt, std::nullopt, 3);
    EXPECT_EQ(unnamed.kindRaw(), "custom");
    EXPECT_EQ(unnamed.displayName(), "Projects");
    EXPECT_EQ(unnamed.pathString(), "/home/ada/Projects");
    EXPECT_FALSE(unnamed.bookmarkData().has_value());
    EXPECT_EQ(unnamed.sortOrder(), 3);

    SidebarFavorite emptyName(url, SidebarFavoriteKind::downloads, QString(""), std::nullopt, 0);
    EXPECT_EQ(emptyName.displayName(), "");
    EXPECT_EQ(emptyName.kind(), SidebarFavoriteKind::downloads);
    EXPECT_NE(emptyName.id(), unnamed.id());
}

TEST(SmartFolder, SearchFiltersFallBackAndCopyTheRest)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    SmartFolder folder(QStringLiteral("Notes"), QStringLiteral("draft"),
                       PanelSearchScope::currentFolder, QStringLiteral("/home/ada/notes"),
                       SearchKindFilter::fileExtension, QStringLiteral("md"),
                       SearchDateFilter::range, start, std::nullopt, std::nullopt, 4);
    EXPECT_EQ(folder.scopeRaw(), "currentFolder");
    EXPECT_EQ(folder.scopePath(), "/home/ada/notes");
    SearchFilters filters = folder.searchFilters();
    EXPECT_EQ(filters.fileType, SearchKindFilter::fileExtension);
    EXPECT_EQ(filters.fileExtension, "md");
    EXPECT_EQ(filters.dateFilter, SearchDateFilter::range);
    EXPECT_EQ(filters.dateStart, start);
    EXPECT_FALSE(filters.dateEnd.has_value());

    struct Case {
        const char* fileTypeRaw;
        const char* dateFilterRaw;
        SearchKindFilter fileType;
        SearchDateFilter dateFilter;
    };
    const Case cases[] = {
        {"Images", "Week", SearchKindFilter::all, SearchDateFilter::any},
        {"", "", SearchKindFilter::all, SearchDateFilter::any},
        {"all", "onDate", SearchKindFilter::all, SearchDateFilter::onDate},
        {"codeText", "today", SearchKindFilter::codeText, SearchDateFilter::today},
    };
    for (const Case& c : cases) {
        folder.setFileTypeRaw(QString::fromUtf8(c.fileTypeRaw));
        folder.setDateFilterRaw(QString::fromUtf8(c.dateFilterRaw));
        filters = folder.searchFilters();
        EXPECT_EQ(filters.fileType, c.fileType) << c.fileTypeRaw;
        EXPECT_EQ(filters.dateFilter, c.dateFilter) << c.dateFilterRaw;
        EXPECT_EQ(filters.fileExtension, "md");
        EXPECT_EQ(filters.dateStart, start);
    }
}

TEST(TabSession, InitialiserStoresRawNames)
{
    TabSession session(QStringLiteral("bottomMiddle"), 2, QString(), std::nullopt,
                       FileListViewMode::gallery, 96, false);
    EXPECT_EQ(session.panelRaw(), "bottomMiddle");
    EXPECT_EQ(session.index(), 2);
    EXPECT_EQ(session.viewModeRaw(), "gallery");
    EXPECT_EQ(session.iconSize(), 96.0);
    EXPECT_FALSE(session.bookmarkData().has_value());
    EXPECT_TRUE(session.urlPath().isEmpty());
    TabSession twin(QStringLiteral("bottomMiddle"), 2, QString(), std::nullopt,
                    FileListViewMode::gallery, 96, false);
    EXPECT_NE(session.id(), twin.id());
}

namespace {

std::optional<QUrl> openURL(const char* protocol, qint64 port, const char* user,
                            std::optional<QString> path, const char* server = "files.example.org")
{
    RemoteConnection connection(QUuid::createUuid(), QStringLiteral("c"),
                                QString::fromUtf8(protocol), QString::fromUtf8(server), port,
                                QString::fromUtf8(user), QStringLiteral("account"), path,
                                std::nullopt, std::nullopt, 0, QDateTime::currentDateTimeUtc(),
                                std::nullopt, std::nullopt, std::nullopt);
    return connection.openURL();
}

} // namespace

TEST(RemoteConnection, OpenUrl)
{
    struct Case {
        const char* protocol;
        qint64 port;
        const char* user;
        std::optional<QString> path;
        const char* expected;
    };
    const Case cases[] = {
        {"sftp", 22, "ada", QStringLiteral("srv/data"), "sftp://ada@files.example.org/srv/data"},
        {"sftp", 2222, "ada", QStringLiteral("srv/data"),
         "sftp://ada@files.example.org:2222/srv/data"},
        {"ftps", 990, "", std::nullopt, "ftps://files.example.org"},
        {"ftps", 21, "", std::nullopt, "ftps://files.example.org:21"},
        {"s3", 443, "AKIA", QString(), "s3://AKIA@files.example.org"},
        {"ftp", 21, " \t ", QStringLiteral("/"), "ftp://files.example.org/"},
        {"ftp", 21, "\tbob ", std::nullopt, "ftp://bob@files.example.org"},
        {"webdav", 22, "", std::nullopt, "sftp://files.example.org"},
        {"webdav", 21, "", std::nullopt, "sftp://files.example.org:21"},
        {"sftp", 22, "a@b", QStringLiteral("my files"),
         "sftp://a%40b@files.example.org/my%20files"},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = openURL(c.protocol, c.port, c.user, c.path);
        ASSERT_TRUE(url.has_value()) << c.expected;
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected));
    }
    EXPECT_FALSE(openURL("sftp", 70000, "", std::nullopt).has_value());
    EXPECT_FALSE(openURL("sftp", 22, "", std::nullopt, "bad host name").has_value());
}

TEST(BookmarkModels, RelationshipEndsStayInStep)
{
    BookmarkFolder group(QStringLiteral("Work"), 2, nullptr, std::nullopt);
    BookmarkFolder other(QStringLiteral("Home"), 3, nullptr, std::nullopt);
    EXPECT_EQ(group.iconSymbol(), "folder.fill");
    EXPECT_TRUE(group.items().isEmpty());

    BookmarkItem entry(QStringLiteral("Docs"), QByteArray("bm"), 0, &group, false);
    EXPECT_EQ(group.items(), QList<BookmarkItem*>{&entry});
    entry.setFolder(&other);
    EXPECT_TRUE(group.items().isEmpty());
    EXPECT_EQ(other.items(), QList<BookmarkItem*>{&entry});
    other.removeItem(&entry);
    EXPECT_EQ(entry.folder(), nullptr);
    group.addItem(&entry);
    EXPECT_EQ(entry.folder(), &group);

    BookmarkFolder child(QStringLiteral("Child"), 0, &group, std::nullopt);
    EXPECT_EQ(group.subfolders(), QList<BookmarkFolder*>{&child});
    group.setParentFolder(&child); // a cycle: refused
    EXPECT_EQ(group.parentFolder(), nullptr);
    child.setParentFolder(&other);
    EXPECT_TRUE(group.subfolders().isEmpty());
    EXPECT_EQ(other.subfolders(), QList<BookmarkFolder*>{&child});
}

TEST(BookmarkModels, DestroyingAGroupClearsItsMembers)
{
    BookmarkItem entry;
    BookmarkFolder child;
    {
        BookmarkFolder group;
        group.addItem(&entry);
        group.addSubfolder(&child);
    }
    EXPECT_EQ(entry.folder(), nullptr);
    EXPECT_EQ(child.parentFolder(), nullptr);
}

TEST(BookmarkNode, EqualityFollowsCaseAndObject)
{
    BookmarkItem entry;
    BookmarkFolder group;
    group.setId(entry.id());
    const BookmarkNode itemNode = BookmarkNode::item(&entry);
    const BookmarkNode folderNode = BookmarkNode::folder(&group);
    EXPECT_EQ(itemNode.id(), folderNode.id());
    EXPECT_NE(itemNode, folderNode);
    EXPECT_EQ(itemNode, BookmarkNode::item(&entry));
    EXPECT_EQ(qHash(itemNode), qHash(BookmarkNode::item(&entry)));
    entry.setName(QStringLiteral("Renamed"));
    EXPECT_EQ(itemNode.name(), "Renamed");
}
