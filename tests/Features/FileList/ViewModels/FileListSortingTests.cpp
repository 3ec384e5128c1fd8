#include "ControlledFileSystemRepository.h"
#include "FileListTestItems.h"

#include "Domain/Models/FolderViewPreference.h"
#include "Domain/Support/StandardNameOrder.h"
#include "Features/FileList/ViewModels/FileListSortOrder.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Persistence/ViewPreferenceRepository.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace FileListTestItems;

FileItem dated(const QString& name, std::optional<int> day)
{
    FileItem file = item(name, false, 1);
    if (day)
        file.modificationDate = QDateTime(QDate(2024, 1, *day), QTime(12, 0), QTimeZone::utc());
    return file;
}

// A symbolic link; `toFolder` says what it leads to.
FileItem link(const QString& name, bool toFolder)
{
    FileItem alias = item(name, false, toFolder ? std::optional<qint64>() : 12);
    alias.isAlias = true;
    alias.setAliasTargetIsDirectory(toFolder);
    return alias;
}

const QList<FileItem> mixedListing{
    item("big", false, 100),   folder("beta"),           item("nosize"),
    item("b-same", false, 50), item("small", false, 10), item("a-same", false, 50),
    folder("Alpha"),
};

TEST(FileListSortOrder, OrdersFoldersFirstThenTheColumnThenNameAscending)
{
    struct Case {
        const char* label;
        QList<FileItem> items;
        FileListSortDescriptor descriptor;
        QStringList expected;
    };
    const Case cases[] = {
        {"size ascending",
         mixedListing,
         {FileListColumn::size, true},
         {"Alpha", "beta", "small", "a-same", "b-same", "big", "nosize"}},
        {"size descending",
         mixedListing,
         {FileListColumn::size, false},
         {"Alpha", "beta", "nosize", "big", "a-same", "b-same", "small"}},
        {"name descending",
         mixedListing,
         {FileListColumn::name, false},
         {"beta", "Alpha", "small", "nosize", "big", "b-same", "a-same"}},
        {"links to folders among the folders",
         {item("a-file", false, 5), link("m-folder-link", true), folder("z-folder"),
          link("b-file-link", false)},
         {FileListColumn::name, true},
         {"m-folder-link", "z-folder", "a-file", "b-file-link"}},
        {"digits by value",
         {item("file10"), item("file2"), item("File1")},
         {FileListColumn::name, true},
         {"File1", "file2", "file10"}},
        {"dates, absent last ascending",
         {dated("undated", std::nullopt), dated("late", 20), dated("early", 2)},
         {FileListColumn::modified, true},
         {"early", "late", "undated"}},
        {"dates, absent first descending",
         {dated("early", 2), dated("undated", std::nullopt), dated("late", 20)},
         {FileListColumn::modified, false},
         {"undated", "late", "early"}},
    };
    for (const Case& testCase : cases) {
        const FileListSortOrder order(testCase.descriptor);
        EXPECT_EQ(namesOf(order.sorted(testCase.items)), testCase.expected) << testCase.label;
        // The one-pair predicate agrees with the keyed sort.
        const QList<FileItem> sorted = order.sorted(testCase.items);
        for (qsizetype index = 1; index < sorted.size(); ++index)
            EXPECT_FALSE(order.precedes(sorted[index], sorted[index - 1]))
                << testCase.label << " at " << index;
    }
}

TEST(FileListSortOrder, ItemsTheOrderCannotTellApartKeepTheirOrder)
{
    QList<FileItem> twins{item("Same", false, 5), item("same", false, 5)};
    twins[0].setUrl(QUrl::fromLocalFile("/f/one/Same"));
    twins[1].setUrl(QUrl::fromLocalFile("/f/two/same"));
    const QList<FileItem> sorted = FileListSortOrder({FileListColumn::size, false}).sorted(twins);
    EXPECT_EQ(sorted[0].url(), twins[0].url());
    EXPECT_EQ(sorted[1].url(), twins[1].url());
}

// A listing long enough to be sorted in runs and merged comes out as one comparison at a time
// orders it, ties kept in listing order.
TEST(FileListSortOrder, ALongListingSortsAsItemByItemComparisonsDo)
{
    QList<FileItem> items;
    for (int i = 0; i < 30000; ++i) {
        const int scrambled = (i * 7919) % 30000;
        FileItem file =
            scrambled % 11 == 0
                ? folder(QStringLiteral("dir %1").arg(scrambled % 500))
                : dated(QStringLiteral("file %1").arg(scrambled % 3000),
                        scrambled % 13 == 0 ? std::nullopt : std::optional(1 + scrambled % 28));
        file.setUrl(QUrl::fromLocalFile(QStringLiteral("/f/%1").arg(i)));
        file.size = scrambled % 17 == 0 ? std::nullopt : std::optional<qint64>(scrambled % 40);
        items << file;
    }
    for (const FileListSortDescriptor descriptor :
         {FileListSortDescriptor{FileListColumn::name, true},
          FileListSortDescriptor{FileListColumn::size, false},
          FileListSortDescriptor{FileListColumn::modified, true}}) {
        const FileListSortOrder order(descriptor);
        QList<FileItem> expected = items;
        std::stable_sort(
            expected.begin(), expected.end(),
            [&](const FileItem& a, const FileItem& b) { return order.precedes(a, b); });
        const QList<FileItem> sorted = order.sorted(items);
        ASSERT_EQ(sorted.size(), expected.size());
        qsizetype firstDifference = -1;
        for (qsizetype i = 0; i < sorted.size() && firstDifference < 0; ++i)
            firstDifference = sorted[i].url() == expected[i].url() ? -1 : i;
        EXPECT_EQ(firstDifference, -1) << rawName(descriptor.column).toStdString();
    }
}

TEST(FileListSortOrder, KindAndTagsSortByTheirTexts)
{
    FileItem text = item("a.txt");
    text.contentType = QStringLiteral("text/plain");
    FileItem image = item("b.png");
    image.contentType = QStringLiteral("image/png");
    FileItem untyped = item("c");
    const QList<FileItem> byKind =
        FileListSortOrder({FileListColumn::kind, true}).sorted({text, untyped, image});
    QStringList kinds;
    for (const FileItem& file : byKind)
        kinds << FileListSortOrder::kindText(file);
    QStringList expected = kinds;
    std::sort(expected.begin(), expected.end(),
              [collator = makeStandardNameCollator()](const QString& a, const QString& b) {
                  return collator.compare(a, b) < 0;
              });
    EXPECT_EQ(kinds, expected);
    EXPECT_TRUE(kinds.contains("File"));

    FileItem red = item("red");
    red.setTagNames({"Red", "Work"});
    FileItem blue = item("blue");
    blue.setTagNames({"Blue"});
    EXPECT_EQ(
        namesOf(FileListSortOrder({FileListColumn::tags, true}).sorted({red, item("none"), blue})),
        (QStringList{"none", "blue", "red"}));
}

// Records what the model stores, and answers lookups with one prepared row.
class RecordingPreferences final : public ViewPreferenceRepositoryProtocol {
public:
    FolderViewPreference* preference(const QUrl& folder) override
    {
        lookups << folder;
        return row.get();
    }
    void set(FileListViewMode, const QUrl&) override {}
    void set(double, const QUrl&) override {}
    void set(const FileListColumnSet& columns, const QUrl& folder) override
    {
        storedColumns << std::pair{columns, folder};
    }
    void set(const FileListSortDescriptor& descriptor, const QUrl& folder) override
    {
        storedSorts << std::pair{descriptor, folder};
    }

    std::unique_ptr<FolderViewPreference> row;
    QList<QUrl> lookups;
    QList<std::pair<FileListColumnSet, QUrl>> storedColumns;
    QList<std::pair<FileListSortDescriptor, QUrl>> storedSorts;
};

class FileListViewModelSortingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_model.setItems(mixedListing);
        m_model.setPreferenceRepository(m_preferences.get());
    }

    const QUrl m_folder = QUrl::fromLocalFile("/f");
    FileListViewModel m_model{m_folder, std::make_shared<ControlledFileSystemRepository>()};
    std::unique_ptr<RecordingPreferences> m_preferences = std::make_unique<RecordingPreferences>();
};

TEST_F(FileListViewModelSortingTest, ChoosingTheSortColumnAgainReversesItAndIsRemembered)
{
    QSignalSpy descriptorChanged(&m_model, &FileListViewModel::sortDescriptorChanged);
    m_model.setSort(FileListColumn::size);
    EXPECT_EQ(namesOf(m_model.items()),
              (QStringList{"Alpha", "beta", "small", "a-same", "b-same", "big", "nosize"}));
    m_model.setSort(FileListColumn::size);
    EXPECT_EQ(m_model.sortDescriptor(), (FileListSortDescriptor{FileListColumn::size, false}));
    EXPECT_EQ(namesOf(m_model.items()).mid(2, 2), (QStringList{"nosize", "big"}));
    m_model.setSort(FileListColumn::name);
    EXPECT_EQ(m_model.sortDescriptor(), (FileListSortDescriptor{FileListColumn::name, true}));
    EXPECT_EQ(descriptorChanged.count(), 3);

    ASSERT_EQ(m_preferences->storedSorts.size(), 3);
    EXPECT_EQ(m_preferences->storedSorts[1],
              (std::pair{FileListSortDescriptor{FileListColumn::size, false}, m_folder}));
}

TEST_F(FileListViewModelSortingTest, WithoutAPreferenceStoreSortingStillWorks)
{
    m_preferences.reset();
    EXPECT_EQ(m_model.preferenceRepository(), nullptr);
    m_model.applySortDescriptor({FileListColumn::name, false});
    EXPECT_EQ(namesOf(m_model.items()).constFirst(), "beta");
    m_model.toggleColumn(FileListColumn::tags);
    EXPECT_TRUE(m_model.visibleColumns().contains(FileListColumn::tags));
}

TEST_F(FileListViewModelSortingTest, TogglingColumnsKeepsTheNameColumnAndDoesNotResort)
{
    const QList<FileItem> before = m_model.items();
    m_model.toggleColumn(FileListColumn::name);
    EXPECT_EQ(m_model.visibleColumns(), FileListColumns::defaultVisible());
    EXPECT_TRUE(m_preferences->storedColumns.isEmpty());

    m_model.toggleColumn(FileListColumn::size);
    m_model.toggleColumn(FileListColumn::created);
    const FileListColumnSet expected{FileListColumn::name, FileListColumn::modified,
                                     FileListColumn::kind, FileListColumn::created};
    EXPECT_EQ(m_model.visibleColumns(), expected);
    ASSERT_EQ(m_preferences->storedColumns.size(), 2);
    EXPECT_EQ(m_preferences->storedColumns[1], (std::pair{expected, m_folder}));
    EXPECT_EQ(m_model.items(), before);
}

TEST_F(FileListViewModelSortingTest, AStoredPreferenceAppliesColumnsAndSortWithoutResorting)
{
    EXPECT_EQ(m_model.loadPreference(), std::nullopt);
    EXPECT_EQ(m_model.sortDescriptor(), (FileListSortDescriptor{}));

    m_preferences->row = std::make_unique<FolderViewPreference>("/f", FileListViewMode::icon, 96);
    m_preferences->row->setSortColumnRaw("size");
    m_preferences->row->setSortAscending(false);
    m_preferences->row->setVisibleColumnsRaw("tags");
    const QList<FileItem> before = m_model.items();

    const auto preference = m_model.loadPreference();

    ASSERT_TRUE(preference.has_value());
    EXPECT_EQ(preference->first, FileListViewMode::icon);
    EXPECT_EQ(preference->second, 96.0);
    EXPECT_EQ(m_model.sortDescriptor(), (FileListSortDescriptor{FileListColumn::size, false}));
    EXPECT_EQ(m_model.visibleColumns(),
              (FileListColumnSet{FileListColumn::name, FileListColumn::tags}));
    EXPECT_EQ(m_model.items(), before);
    EXPECT_TRUE(m_preferences->storedSorts.isEmpty());
    EXPECT_EQ(m_preferences->lookups.constLast(), m_folder);
}

} // namespace

namespace {

TEST(FileListViewModelPreferences, ASortChosenInOneTabIsAppliedWhenAnotherShowsTheFolder)
{
    const auto dir = TestSupport::makeScratchDir();
    const auto store = ObjectStore::open(dir->filePath("Tessaplume.sqlite"));
    ViewPreferenceRepository preferences(store->mainContext());
    const QUrl folder = QUrl::fromLocalFile("/data/photos");

    FileListViewModel first(folder, std::make_shared<ControlledFileSystemRepository>());
    first.setPreferenceRepository(&preferences);
    first.setSort(FileListColumn::modified);
    first.toggleColumn(FileListColumn::tags);

    FileListViewModel second(QUrl::fromLocalFile("/data/photos/"),
                             std::make_shared<ControlledFileSystemRepository>());
    second.setPreferenceRepository(&preferences);
    const auto preference = second.loadPreference();
    ASSERT_TRUE(preference.has_value());
    EXPECT_EQ(preference->first, FileListViewMode::list);
    EXPECT_EQ(preference->second, 64.0);
    EXPECT_EQ(second.sortDescriptor(), (FileListSortDescriptor{FileListColumn::modified, true}));
    EXPECT_TRUE(second.visibleColumns().contains(FileListColumn::tags));
}

} // namespace
