/*
 * Checks how search filters become predicates, and how predicates and the type lookup answer for
 * single items. The first tests compare whole results with predicates put together by hand through
 * the factories of P, including the cases where a filter must yield no condition. The later ones
 * run matches() on a record, look up types from a name and a folder flag, and turn tag tokens into
 * colour numbers. Date cases pass in a fixed time, so their results do not depend on the day of
 * the run.
 */
#include "Infrastructure/Search/ContentTypeTree.h"
#include "Infrastructure/Search/MetadataPredicate.h"
#include "Infrastructure/Search/MetadataRecord.h"
#include "Infrastructure/Search/FileSearchService.h"

#include <gtest/gtest.h>

using P = MetadataPredicate;
using Service = FileSearchService;

namespace {

SearchFilters filtersOf(SearchKindFilter type,
                                 SearchDateFilter date = SearchDateFilter::any)
{
    SearchFilters filters;
    filters.fileType = type;
    filters.dateFilter = date;
    return filters;
}

// Half past two, not midnight, so a bound cut back to the start of the day can be told from one
// that keeps the time.
const QDateTime now(QDate(2026, 3, 15), QTime(14, 30));

} // namespace

TEST(SearchPredicateTest, BuildsTheNameTypeAndDateConditionsInOrder)
{
    // The text is trimmed first. Blanks alone give no name condition, and with no other filter the
    // result is nullopt, not an empty conjunction.
    EXPECT_EQ(Service::buildPredicate("  report\n", {}, false), P::displayNameContains("report"));
    EXPECT_EQ(Service::buildPredicate("   ", {}, false), std::nullopt);
    // With the last flag set and nothing else to ask, a bound at the first day of year 1 in UTC
    // keeps the predicate from being absent.
    EXPECT_EQ(Service::buildPredicate("", {}, true),
              P::contentChangeOnOrAfter(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)));
    // A real condition makes that bound unnecessary even with the flag set, and a single condition
    // stands alone without an andOf around it.
    EXPECT_EQ(Service::buildPredicate("", filtersOf(SearchKindFilter::pdf), true),
              P::contentTypeTreeEquals("com.adobe.pdf"));

    // Name, type and date are joined in that order. Today's bound is midnight of the given day:
    // 14:30 on 15 March becomes 00:00 on 15 March.
    const auto all = Service::buildPredicate(
        "tax", filtersOf(SearchKindFilter::images, SearchDateFilter::today), false, now);
    EXPECT_EQ(all,
              P::andOf({P::displayNameContains("tax"), P::contentTypeTreeEquals("public.image"),
                        P::contentChangeOnOrAfter(QDateTime(QDate(2026, 3, 15), QTime(0, 0)))}));
}

TEST(SearchPredicateTest, DocumentsAskForFiveTypesAndAllOrExtensionForNone)
{
    EXPECT_EQ(Service::typePredicate(filtersOf(SearchKindFilter::documents)),
              P::orOf({P::contentTypeTreeEquals("com.microsoft.word.doc"),
                       P::contentTypeTreeEquals("org.openxmlformats.wordprocessingml.document"),
                       P::contentTypeTreeEquals("com.apple.iwork.pages.pages"),
                       P::contentTypeTreeEquals("public.rtf"),
                       P::contentTypeTreeEquals("org.oasis-open.opendocument.text")}));
    // Neither kind has types of its own: one narrows nothing, the other takes its condition from
    // the extension text in the filters.
    EXPECT_TRUE(Service::contentTypeUTIs(SearchKindFilter::all).isEmpty());
    EXPECT_TRUE(Service::contentTypeUTIs(SearchKindFilter::fileExtension).isEmpty());
    EXPECT_EQ(Service::typePredicate(filtersOf(SearchKindFilter::all)), std::nullopt);
}

TEST(SearchPredicateTest, ExtensionsUseTheirDeclaredTypeElseTheFileName)
{
    // Blanks, the leading dot and case are dropped before the lookup, so " .JPG " is asked as jpg.
    // An extension with no known type becomes a file name pattern instead.
    EXPECT_EQ(Service::extensionPredicate(" .JPG "), P::contentTypeTreeEquals("image/jpeg"));
    EXPECT_EQ(Service::extensionPredicate("xyz123"), P::fileNameLike("*.xyz123"));
    // Once blanks and dots are gone nothing is left, so there must be no condition rather than a
    // pattern such as "*.".
    EXPECT_EQ(Service::extensionPredicate(" .. "), std::nullopt);
    EXPECT_EQ(Service::extensionPredicate(""), std::nullopt);

    SearchFilters filters = filtersOf(SearchKindFilter::fileExtension);
    filters.fileExtension = "...";
    EXPECT_EQ(Service::buildPredicate("", filters, false), std::nullopt);
}

TEST(SearchPredicateTest, DateFiltersBoundWholeDays)
{
    SearchFilters range =
        filtersOf(SearchKindFilter::all, SearchDateFilter::range);
    // A range may have an end only. The end day counts in full, so the exclusive bound is the next
    // midnight: 10 February 09:00 becomes before 11 February 00:00.
    range.dateEnd = QDateTime(QDate(2026, 2, 10), QTime(9, 0));
    EXPECT_EQ(Service::datePredicates(range, now),
              std::vector{P::contentChangeBefore(QDateTime(QDate(2026, 2, 11), QTime(0, 0)))});
    // The start is moved back to midnight, so a file changed in the morning of 1 February is
    // inside the range although the start says 18:00.
    range.dateStart = QDateTime(QDate(2026, 2, 1), QTime(18, 0));
    EXPECT_EQ(Service::datePredicates(range, now),
              (std::vector{P::contentChangeOnOrAfter(QDateTime(QDate(2026, 2, 1), QTime(0, 0))),
                           P::contentChangeBefore(QDateTime(QDate(2026, 2, 11), QTime(0, 0)))}));

    SearchFilters onDate =
        filtersOf(SearchKindFilter::all, SearchDateFilter::onDate);
    EXPECT_TRUE(Service::datePredicates(onDate, now).empty());
    // One day is a pair of midnights, the second exclusive. Here the second falls in the next
    // month: 31 January 23:59 gives 31 January 00:00 and 1 February 00:00.
    onDate.dateOnDay = QDateTime(QDate(2026, 1, 31), QTime(23, 59));
    EXPECT_EQ(Service::datePredicates(onDate, now),
              (std::vector{P::contentChangeOnOrAfter(QDateTime(QDate(2026, 1, 31), QTime(0, 0))),
                           P::contentChangeBefore(QDateTime(QDate(2026, 2, 1), QTime(0, 0)))}));

    // Week and month go back 7 and 30 days and keep the time of day, so month gives 13 February
    // 14:30. A range takes its dates from the filters and has no preset bound.
    EXPECT_EQ(Service::presetBound(SearchDateFilter::week, now), now.addDays(-7));
    EXPECT_EQ(Service::presetBound(SearchDateFilter::month, now), now.addDays(-30));
    EXPECT_EQ(Service::presetBound(SearchDateFilter::range, now), std::nullopt);
}

TEST(SearchPredicateTest, ItemsConformToTheKindsOfTheirType)
{
    // A type also counts as the broader kinds it belongs to, so a JPEG name answers to both
    // image/jpeg and public.image. The folder flag matters too: a directory is a folder, unless
    // its name ends in .app.
    struct Case {
        const char* name;
        bool isDirectory;
        const char* identifier;
        bool expected;
    } cases[] = {
        {"photo.JPG", false, "public.image", true},
        {"photo.jpeg", false, "image/jpeg", true},
        {"paper.pdf", false, "com.adobe.pdf", true},
        {"notes.txt", false, "public.text", true},
        {"main.cpp", false, "public.text", true},
        {"letter.docx", false, "org.openxmlformats.wordprocessingml.document", true},
        {"sheet.ods", false, "public.spreadsheet", true},
        {"bundle.tar.gz", false, "public.archive", true},
        {"clip.mp4", false, "public.movie", true},
        {"photo.jpg", false, "public.movie", false},
        {"Pictures", true, "public.folder", true},
        {"Pictures", true, "com.apple.application", false},
        {"Tool.app", true, "com.apple.application", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentTypeTree::forItem(c.name, c.isDirectory).contains(c.identifier),
                  c.expected)
            << c.name << " " << c.identifier;
    }
}

TEST(SearchPredicateTest, NamesMatchIgnoringCaseAndDiacritics)
{
    MetadataRecord resume("/nowhere", QString::fromUtf8("Résumé FINAL.TXT"), false);
    // Folding applies to both sides: a plain word finds accented text, and accented capitals find
    // it as well.
    EXPECT_TRUE(P::displayNameContains("resume").matches(resume));
    EXPECT_TRUE(P::displayNameContains(QString::fromUtf8("RÉSUMÉ f")).matches(resume));
    EXPECT_FALSE(P::displayNameContains("resumes").matches(resume));
    // The pattern must cover the whole name, so "*.tx" fails on FINAL.TXT although it fits all but
    // the last letter.
    EXPECT_TRUE(P::fileNameLike("*.txt").matches(resume));
    EXPECT_FALSE(P::fileNameLike("*.tx").matches(resume));
    EXPECT_TRUE(
        P::orOf({P::fileNameLike("*.md"), P::displayNameContains("final")}).matches(resume));
    // The name pattern fits but the type is not an image, and andOf needs both.
    EXPECT_FALSE(P::andOf({P::fileNameLike("*.txt"), P::contentTypeTreeEquals("public.image")})
                     .matches(resume));
}

TEST(SearchPredicateTest, TagTokensAskForAColourOrAName)
{
    // A colour is given by number, with or without a plus sign, or by its full name in any case.
    // Numbers such as 0 and 9 give nothing, and so does "reddish", because the start of a name is
    // not enough.
    struct Case {
        const char* token;
        std::optional<int> colour;
    } cases[] = {{"3", 3},    {"+3", 3},  {"purple", 3}, {"PURPLE", 3},   {"gray", 1},
                 {"grey", 1}, {"red", 6}, {"7", 7},      {"0", {}},       {"9", {}},
                 {"-1", {}},  {"", {}},   {"+", {}},     {"reddish", {}}, {"Project", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(Service::colorIndexForTagToken(c.token), c.colour) << c.token;
}
