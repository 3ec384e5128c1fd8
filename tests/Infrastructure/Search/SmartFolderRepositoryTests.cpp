/*
 * Tests how smart folders are numbered, listed and stored, with a fresh store file in a scratch
 * folder for each test. addNamed() fills in the fields a test does not care about. reopen() closes
 * the store and opens the same file again, so what is read afterwards comes from disk; folder
 * pointers fetched before it must not be used after it.
 */
#include "Infrastructure/Search/SmartFolderRepository.h"

#include "Domain/Models/SmartFolder.h"
#include "Infrastructure/Persistence/ObjectStore.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class SmartFolderRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        m_path = m_dir->filePath(QStringLiteral("Tessaplume.sqlite"));
        m_store = ObjectStore::open(m_path);
    }

    void reopen()
    {
        // The old store is released first; assigning straight away would open the second one while
        // the first still holds the file.
        m_store.reset();
        m_store = ObjectStore::open(m_path);
    }

    // Built for each call from the current store, so it cannot keep the context of a store that
    // reopen() has closed.
    SmartFolderRepository repository() { return SmartFolderRepository(m_store->mainContext()); }

    SmartFolder* addNamed(const QString& name)
    {
        return repository().add(name, "q", PanelSearchScope::allMac, std::nullopt,
                                SearchKindFilter::all, {}, SearchDateFilter::any,
                                std::nullopt, std::nullopt, std::nullopt);
    }

    // Members are destroyed in reverse order, so the store closes before the folder holding its
    // file goes away.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<ObjectStore> m_store;
};

} // namespace

TEST_F(SmartFolderRepositoryTest, NewFoldersGoAfterTheLargestSortOrder)
{
    EXPECT_EQ(addNamed("first")->sortOrder(), 0);
    addNamed("second")->setSortOrder(5);
    m_store->mainContext().save();
    // The next order is the largest one plus one: 5 gives 6. The number of folders would give 2
    // and put the new folder ahead of the second.
    EXPECT_EQ(addNamed("third")->sortOrder(), 6);

    reopen();
    QStringList names;
    for (const SmartFolder* folder : repository().all())
        names << folder->name();
    EXPECT_EQ(names, (QStringList{"first", "second", "third"}));
}

TEST_F(SmartFolderRepositoryTest, EqualSortOrdersListTheOlderFirst)
{
    SmartFolder* newer = addNamed("newer");
    SmartFolder* older = addNamed("older");
    // The folder added last is given the same order and a creation time 60 seconds earlier, so
    // only that time can put it first.
    older->setSortOrder(newer->sortOrder());
    older->setCreatedAt(newer->createdAt().addSecs(-60));
    m_store->mainContext().save();
    const QList<SmartFolder*> all = repository().all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0)->name(), "older");
}

TEST_F(SmartFolderRepositoryTest, StoresEverySearchAsGivenAndReadsItBack)
{
    const QDateTime start(QDate(2026, 1, 2), QTime(3, 4));
    // Folders are added in the order of these nested loops and so get rising sort orders, which
    // lets the loops below walk all() in step. Path, extension and dates are passed for every
    // pair, even where the filter has no use for them.
    for (SearchKindFilter type : SearchKindFilters::allCases()) {
        for (SearchDateFilter date : SearchDateFilters::allCases())
            repository().add(rawName(type) + rawName(date), "  spaced query ",
                             PanelSearchScope::currentFolder, QString("/data/Reports"), type, "jpg",
                             date, start, std::nullopt, start.addDays(1));
    }
    reopen();
    const QList<SmartFolder*> all = repository().all();
    // Must stop the test on a mismatch, since at() below needs an entry for each pair.
    ASSERT_EQ(all.size(), SearchKindFilters::allCases().size()
                              * SearchDateFilters::allCases().size());
    qsizetype index = 0;
    for (SearchKindFilter type : SearchKindFilters::allCases()) {
        for (SearchDateFilter date : SearchDateFilters::allCases()) {
            const SmartFolder& folder = *all.at(index++);
            const SearchFilters filters = folder.searchFilters();
            EXPECT_EQ(filters.fileType, type);
            EXPECT_EQ(filters.dateFilter, date);
            EXPECT_EQ(filters.dateStart, start);
            EXPECT_EQ(filters.dateEnd, std::nullopt);
            EXPECT_EQ(folder.query(), "  spaced query ");
            EXPECT_EQ(folder.scopeRaw(), "currentFolder");
            EXPECT_EQ(folder.scopePath(), QString("/data/Reports"));
        }
    }
}
