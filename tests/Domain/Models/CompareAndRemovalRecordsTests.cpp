#include "Domain/Models/ApplicationDeleterCandidate.h"
#include "Domain/Models/CompareDifference.h"
#include "Domain/Models/FolderCompareResult.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(CompareDifference, KindLabelKeys)
{
    using K = CompareDifference::Kind;
    const std::pair<K, const char*> cases[] = {
        {K::onlyInLeft, "compare.kind.only_left"},
        {K::onlyInRight, "compare.kind.only_right"},
        {K::typeMismatch, "compare.kind.type_mismatch"},
        {K::contentDiffers, "compare.kind.content_differs"},
        {K::unreadable, "compare.kind.unreadable"},
    };
    for (const auto& [kind, key] : cases)
        EXPECT_EQ(labelKey(kind), QString::fromUtf8(key));
}

TEST(CompareDifference, SamePathWithAnotherKindIsAnotherValueOfTheSameIdentity)
{
    const CompareDifference a{"docs/readme.md", CompareDifference::Kind::contentDiffers};
    const CompareDifference b{"docs/readme.md", CompareDifference::Kind::typeMismatch};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(QSet<CompareDifference>({a, b, a}).size(), 2);

    const FolderCompareResult result{{a, b}, 12};
    EXPECT_EQ(result, (FolderCompareResult{{a, b}, 12}));
    EXPECT_NE(result, (FolderCompareResult{{b, a}, 12}));
}

TEST(ApplicationDeleterCandidate, CategoryRawValuesRoundTripExactly)
{
    const QStringList raws{"application",  "preferences", "applicationSupport", "caches",
                           "logs",         "savedState",  "container",          "groupContainer",
                           "httpStorages", "webKit",      "cookies",            "launchAgent"};
    ASSERT_EQ(allApplicationDeleterCategories().size(), raws.size());
    for (qsizetype i = 0; i < raws.size(); ++i) {
        const auto category = allApplicationDeleterCategories().at(i);
        EXPECT_EQ(rawName(category), raws.at(i));
        EXPECT_EQ(fromRaw<ApplicationDeleterCandidate::Category>(raws.at(i)), category);
        EXPECT_FALSE(fromRaw<ApplicationDeleterCandidate::Category>(raws.at(i).toUpper()));
    }
    for (const char* raw : {"ApplicationSupport", "webkit", "launchagent", "", "other"})
        EXPECT_FALSE(fromRaw<ApplicationDeleterCandidate::Category>(QString::fromUtf8(raw)))
            << raw;
}

TEST(ApplicationDeleterCandidate, SameItemWithAnotherSizeIsAnotherValueOfTheSameIdentity)
{
    using C = ApplicationDeleterCandidate::Category;
    const QUrl url = QUrl::fromLocalFile("/home/u/Library/Caches/co.example.App");
    const ApplicationDeleterCandidate a{url, url, C::caches, 1000};
    const ApplicationDeleterCandidate b{url, url, C::caches, 2000};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(QSet<ApplicationDeleterCandidate>({a, b, a}).size(), 2);
}
