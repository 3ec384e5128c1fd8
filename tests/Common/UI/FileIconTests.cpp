#include "Common/UI/FavoriteIconView.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Common/UI/FileIcon.h"

#include <gtest/gtest.h>

namespace {

TEST(FileIconTest, AliasIconsShareOneBadgedIconPerTargetKind)
{
    struct Case {
        bool isDirectory;
        std::optional<QString> path;
        const char* key;
    };
    const Case cases[] = {
        {true, QString("/srv/docs"), "alias|folder"},
        {false, QString("/a/Report.PDF"), "alias|file|pdf"},
        {false, QString("/b/other.pdf"), "alias|file|pdf"},
        {false, QString("/a/README"), "alias|file|"},
        {false, std::nullopt, "alias|file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileIcon::aliasCacheKey(c.isDirectory, c.path), c.key) << c.key;

    FileItem pdfA;
    pdfA.setUrl(QUrl::fromLocalFile("/x/a"));
    pdfA.isAlias = true;
    pdfA.setAliasTargetIsDirectory(false);
    pdfA.setResolvedAliasTargetPath("/a/one.pdf");
    FileItem pdfB = pdfA;
    pdfB.setResolvedAliasTargetPath("/b/two.Pdf");
    FileItem folder = pdfA;
    folder.setAliasTargetIsDirectory(true);
    EXPECT_EQ(FileIcon::icon(pdfA).cacheKey(), FileIcon::icon(pdfB).cacheKey());
    EXPECT_NE(FileIcon::icon(pdfA).cacheKey(), FileIcon::icon(folder).cacheKey());
}

TEST(FileIconTest, ColouredFoldersAreTintedByTheirLastColouredTagUnlessTheyHaveACustomIcon)
{
    FileItem plain;
    plain.setUrl(QUrl::fromLocalFile("/f"));
    plain.isDirectory = true;
    FileItem tagged = plain;
    tagged.setTagColorIndices({0, 5, 0});
    FileItem onlyUncoloured = plain;
    onlyUncoloured.setTagColorIndices({0, 0});
    FileItem custom = tagged;
    custom.setHasCustomIcon(true);
    FileItem unresolvedAlias = tagged; // target kind unknown: drawn as the folder it is
    unresolvedAlias.isAlias = true;

    const qint64 plainKey = FileIcon::icon(plain).cacheKey();
    EXPECT_NE(FileIcon::icon(tagged).cacheKey(), plainKey);
    EXPECT_EQ(FileIcon::icon(onlyUncoloured).cacheKey(), plainKey);
    EXPECT_EQ(FileIcon::icon(custom).cacheKey(), plainKey);
    EXPECT_EQ(FileIcon::icon(unresolvedAlias).cacheKey(), FileIcon::icon(tagged).cacheKey());
}

TEST(FavoriteIconViewTest, OnlyTheApplicationsFolderItselfGetsTheApplicationsIcon)
{
    const QString folder =
        SidebarFavoriteResolver::systemURL(SidebarFavoriteKind::applications)->toLocalFile();
    EXPECT_TRUE(FavoriteIconView::isApplicationsFolder(QUrl::fromLocalFile(folder + "/")));
    EXPECT_TRUE(FavoriteIconView::isApplicationsFolder(QUrl::fromLocalFile(folder)));
    EXPECT_FALSE(FavoriteIconView::isApplicationsFolder(QUrl::fromLocalFile(folder + "/a.desktop")));
    EXPECT_FALSE(FavoriteIconView::isApplicationsFolder(std::nullopt));
}

} // namespace
