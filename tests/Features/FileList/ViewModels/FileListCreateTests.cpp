/*
 * Checks that the list model creates folders, documents and symbolic links under free names. The
 * tests fill a scratch folder, wait for one command, then compare the disk with the model's
 * selection, rename field, error and journal. Expected names are built from the same localized
 * texts the application uses, so they hold in any language. A new folder or document opens for
 * renaming, while links don't. The repository does real file work, but can be told to refuse links
 * to chosen targets.
 */
#include "Features/FileList/ViewModels/FileCommandTestSupport.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace FileCommandTestSupport;

namespace {

class FileListCreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        folder = scratch->path();
        repository = std::make_shared<ScriptedRepository>();
        model = std::make_unique<FileListViewModel>(urlOf(folder), repository);
        model->setFootprints(&journal);
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    // Kept beside the model, which shares it, so that a test can add failing targets after SetUp.
    std::shared_ptr<ScriptedRepository> repository;
    FootprintsStore journal;
    std::unique_ptr<FileListViewModel> model;
};

// The plain name and number 2 exist, so the new folder gets 3; the first copy carries no number.
TEST_F(FileListCreateTest, aNewFolderTakesTheFirstFreeNumberAndOpensForRenaming)
{
    const QString base = L10n::text("filelist.new_folder.default_name");
    QDir(folder).mkdir(base);
    QDir(folder).mkdir(base + QStringLiteral(" 2"));
    await(model->reload());
    // Attached after the reload, so it counts just the signals sent while the folder is being
    // created.
    QSignalSpy reveals(model.get(), &FileListViewModel::revealItemRequestChanged);
    const int tokenBefore = model->revealItemToken();

    await(model->createNewFolder());

    const QString name = base + QStringLiteral(" 3");
    const QUrl created = urlOf(path(name));
    EXPECT_TRUE(QFileInfo(path(name)).isDir());
    EXPECT_EQ(model->selectedItemIDs(), QSet<QUrl>{created});
    EXPECT_EQ(model->renamingItemID(), created);
    EXPECT_EQ(model->renameDraft(), name);
    ASSERT_TRUE(model->revealItemRequest());
    EXPECT_EQ(model->revealItemRequest()->url, created);
    // The token grows by one for the request, in step with the single signal counted by the spy.
    EXPECT_EQ(model->revealItemToken(), tokenBefore + 1);
    EXPECT_EQ(reveals.count(), 1);

    ASSERT_EQ(journal.footprints().size(), 1);
    EXPECT_EQ(journal.footprints().first().kind, FootprintKind::createFolder);
    // One step that trashes the new folder is enough to undo its creation.
    EXPECT_EQ(journal.footprints().first().steps, QList{ReverseStep::trashCreated(created)});
}

TEST_F(FileListCreateTest, everyNameTakenFailsWithTheExistsErrorAndCreatesNothing)
{
    const QString base = L10n::text("filelist.new_folder.default_name");
    QDir(folder).mkdir(base);
    // Together with the plain name this takes 999 names, up to number 999. The command must then
    // give up with an error and not go on to 1000.
    for (int n = 2; n <= 999; ++n)
        QDir(folder).mkdir(base + u' ' + QString::number(n));
    const qsizetype before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();

    await(model->createNewFolder());

    EXPECT_TRUE(model->errorMessage());
    EXPECT_FALSE(model->renamingItemID());
    EXPECT_TRUE(journal.footprints().isEmpty());
    // An unchanged count of entries shows that no folder was made under some other name either.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), before);
}

TEST_F(FileListCreateTest, aNewDocumentIsEmptyAndJournaled)
{
    await(model->createNewDocument());
    const QString name = L10n::text("filelist.new_document.default_base") + QStringLiteral(".txt");
    EXPECT_EQ(QFileInfo(path(name)).size(), 0);
    EXPECT_EQ(model->renamingItemID(), urlOf(path(name)));
    ASSERT_EQ(journal.footprints().size(), 1);
    EXPECT_EQ(journal.footprints().first().kind, FootprintKind::createFile);
}

// The suffix goes before the extension, and a number goes between the two: photo.jpg leads first
// to "photo", suffix, ".jpg" and then to "photo", suffix, " 2.jpg". Links land beside their
// sources, so those for the photo are in sub and not in the shown folder. Data has no extension,
// so its suffix comes last.
TEST_F(FileListCreateTest, linksAreNamedBesideTheirSourcesWithANumberWhenTaken)
{
    QDir(folder).mkdir(QStringLiteral("sub"));
    TestSupport::writeFile(path(QStringLiteral("sub/photo.jpg")));
    QDir(folder).mkdir(QStringLiteral("Data"));
    const QString suffix = L10n::text("filelist.symlink.suffix");

    await(model->createSymbolicLink({urlOf(path(QStringLiteral("sub/photo.jpg")))}));
    // The second call mixes a source whose link name is taken with one whose name is free; each is
    // numbered on its own.
    await(model->createSymbolicLink(
        {urlOf(path(QStringLiteral("sub/photo.jpg"))), urlOf(path(QStringLiteral("Data")))}));

    const QFileInfo first(path(QStringLiteral("sub/photo ") + suffix + QStringLiteral(".jpg")));
    const QFileInfo second(path(QStringLiteral("sub/photo ") + suffix + QStringLiteral(" 2.jpg")));
    const QFileInfo data(path(QStringLiteral("Data ") + suffix));
    EXPECT_TRUE(first.isSymLink());
    EXPECT_EQ(first.symLinkTarget(), path(QStringLiteral("sub/photo.jpg")));
    EXPECT_TRUE(second.isSymLink());
    EXPECT_TRUE(data.isSymLink());
    EXPECT_FALSE(model->renamingItemID());
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());
}

TEST_F(FileListCreateTest, aFailedLinkDoesNotStopTheOthers)
{
    for (const char* name : {"a", "b", "c"})
        TestSupport::writeFile(path(QString::fromLatin1(name)));
    // The repository compares the target's local path as a string, so the entry must be spelled
    // exactly like the path in the source url.
    repository->failingLinkTargets.insert(path(QStringLiteral("b")));
    const qint64 reloadsBefore = model->reloadGeneration();

    await(model->createSymbolicLink({urlOf(path(QStringLiteral("a"))),
                                     urlOf(path(QStringLiteral("b"))),
                                     urlOf(path(QStringLiteral("c")))}));

    const QString suffix = L10n::text("filelist.symlink.suffix");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a ") + suffix)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b ") + suffix)));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("c ") + suffix)).isSymLink());
    EXPECT_TRUE(model->errorMessage());
    ASSERT_EQ(journal.footprints().size(), 1);
    EXPECT_EQ(journal.footprints().first().kind, FootprintKind::createAlias);
    // The batch gives one footprint with a step for each link made: a and c, but not b.
    EXPECT_EQ(journal.footprints().first().steps.size(), 2);
    EXPECT_GT(model->reloadGeneration(), reloadsBefore);
    // Three files and two links, which also shows that the list was refreshed despite the error.
    EXPECT_EQ(model->items().size(), 5);
}

// An empty request must not even reload the folder.
TEST_F(FileListCreateTest, noSourcesDoNothing)
{
    const qint64 reloadsBefore = model->reloadGeneration();
    await(model->createSymbolicLink({}));
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore);
    EXPECT_TRUE(journal.footprints().isEmpty());
}

} // namespace
