/*
 * Checks how view settings are kept per folder in an object store on disk. Each call of set
 * changes one setting of a folder's row, making the row when there is none, and preference looks
 * the row up or gives nullptr. The repository works on the store's main context, so the store must
 * be opened before it and outlive it.
 */
#include "Domain/Models/FolderViewPreference.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Persistence/ViewPreferenceRepository.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class ViewPreferenceRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir->filePath(QStringLiteral("Tessaplume.sqlite"));
        m_store = ObjectStore::open(m_path);
        m_repository = std::make_unique<ViewPreferenceRepository>(m_store->mainContext());
    }

    // The repository goes first because it uses the old store's context. Resetting the store
    // before the assignment matters too: otherwise the new store would be opened while the old one
    // still had the file.
    void reopen()
    {
        m_repository.reset();
        m_store.reset();
        m_store = ObjectStore::open(m_path);
        m_repository = std::make_unique<ViewPreferenceRepository>(m_store->mainContext());
    }

    qsizetype rowCount() { return m_store->mainContext().fetch<FolderViewPreference>().size(); }

    // Members are destroyed in reverse order: repository, store, then the folder with the file.
    // Keep this order when adding members.
    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    QString m_path;
    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<ViewPreferenceRepository> m_repository;
    const QUrl m_folder = QUrl::fromLocalFile(QStringLiteral("/data/projects"));
};

TEST_F(ViewPreferenceRepositoryTest, AFolderNeverCustomisedHasNoRow)
{
    EXPECT_EQ(m_repository->preference(m_folder), nullptr);
    // Counted after the lookup, so a lookup that quietly made a row would be caught.
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ViewPreferenceRepositoryTest, TheFirstSortChangeMakesOneRowWithDefaultsAndIsSaved)
{
    // One second of slack lets a stored time without fractions still pass.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    m_repository->set(FileListSortDescriptor{FileListColumn::size, false}, m_folder);
    // No explicit save is called, so the row found afterwards shows that set saved it itself.
    reopen();

    ASSERT_EQ(rowCount(), 1);
    const FolderViewPreference* row = m_repository->preference(m_folder);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->folderPath(), "/data/projects");
    EXPECT_EQ(row->sortColumnRaw(), "size");
    EXPECT_FALSE(row->sortAscending());
    EXPECT_EQ(row->viewModeRaw(), "list");
    EXPECT_EQ(row->iconSize(), 64.0);
    EXPECT_EQ(row->visibleColumns(), FileListColumns::defaultVisible());
    EXPECT_GE(row->updatedAt(), before);
}

TEST_F(ViewPreferenceRepositoryTest, LaterChangesUpdateTheSameRowInPlace)
{
    m_repository->set(FileListViewMode::icon, m_folder);
    FolderViewPreference* row = m_repository->preference(m_folder);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->viewModeRaw(), "icon");
    const QDateTime firstUpdate = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Moving the time back a minute makes the next update clearly later without any waiting.
    row->setUpdatedAt(firstUpdate);

    // The argument's type selects the setting: a double is the icon size, a column set the visible
    // columns.
    m_repository->set(96.0, m_folder);
    m_repository->set(FileListColumnSet{FileListColumn::name, FileListColumn::tags}, m_folder);

    EXPECT_EQ(rowCount(), 1);
    // The same pointer must come back, so a row replaced by an equal one would fail.
    EXPECT_EQ(m_repository->preference(m_folder), row);
    EXPECT_EQ(row->iconSize(), 96.0);
    EXPECT_EQ(row->viewModeRaw(), "icon");
    // The set holds name and tags, but the raw text lists only tags.
    EXPECT_EQ(row->visibleColumnsRaw(), "tags");
    EXPECT_GT(row->updatedAt(), firstUpdate);
}

TEST_F(ViewPreferenceRepositoryTest, SpellingsOfOneFolderShareItsRow)
{
    m_repository->set(FileListViewMode::column, m_folder);
    const FolderViewPreference* row = m_repository->preference(m_folder);
    ASSERT_NE(row, nullptr);
    for (const QString& spelling :
         {QStringLiteral("/data/projects/"), QStringLiteral("/data/projects/../projects"),
          QStringLiteral("/data/./projects")}) {
        EXPECT_EQ(m_repository->preference(QUrl::fromLocalFile(spelling)), row)
            << spelling.toStdString();
    }
    // Letter case is no matter of spelling here: projects and Projects are two folders.
    EXPECT_EQ(m_repository->preference(QUrl::fromLocalFile("/data/Projects")), nullptr);
}

} // namespace
