/*
 * Checks renaming in the list model, from opening the field to what happens after an error alert
 * is dismissed. The fixture's commit helper opens the field on a.txt, sets a draft and waits for
 * the result. A good name is trimmed, applied, journaled and selected; an unchanged or blank one
 * just closes the field. A name already in use is refused, and the field comes back with the
 * refused draft once the alert is confirmed. That return is delayed, so tests wait for it, or pump
 * past the delay to show that it doesn't come.
 */
#include "Features/FileList/ViewModels/FileCommandTestSupport.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace FileCommandTestSupport;

namespace {

class FileListRenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        folder = scratch->path();
        TestSupport::writeFile(path(QStringLiteral("a.txt")), "a");
        model = std::make_unique<FileListViewModel>(urlOf(folder),
                                                    std::make_shared<FileSystemRepository>());
        model->setFootprints(&journal);
        // Must stay well below the 60 and 100 ms pumps in the tests that expect no field to
        // reopen, or they would finish before it could.
        model->setRenameRestartDelay(std::chrono::milliseconds(20));
        await(model->reload());
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    // Always starts from a.txt, so a test can call it repeatedly just as long as the earlier
    // drafts left that name in place. The check of the initial draft returns from this helper
    // alone when it fails.
    void commit(const QString& draft)
    {
        model->startRename(urlOf(path(QStringLiteral("a.txt"))));
        ASSERT_EQ(model->renameDraft(), QStringLiteral("a.txt"));
        model->setRenameDraft(draft);
        await(model->commitRename());
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    FootprintsStore journal;
    std::unique_ptr<FileListViewModel> model;
};

TEST_F(FileListRenameTest, aTrimmedNameRenamesJournalsSelectsAndReloads)
{
    const qint64 reloadsBefore = model->reloadGeneration();
    // Spaces, the tab and the no-break space around the name are all removed, which leaves b.txt.
    commit(QStringLiteral("  \tb.txt \u00a0 "));

    const QUrl renamed = urlOf(path(QStringLiteral("b.txt")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("b.txt"))));
    EXPECT_EQ(model->selectedItemIDs(), QSet<QUrl>{renamed});
    EXPECT_GT(model->reloadGeneration(), reloadsBefore);
    EXPECT_EQ(names(model->items()), QStringList{QStringLiteral("b.txt")});
    EXPECT_FALSE(model->renamingItemID());
    EXPECT_TRUE(model->renameDraft().isEmpty());
    ASSERT_EQ(journal.footprints().size(), 1);
    EXPECT_EQ(journal.footprints().first().kind, FootprintKind::rename);
    // The step pairs the url after the rename with the name before it, since undo has to find the
    // file where it is now.
    EXPECT_EQ(journal.footprints().first().steps,
              QList{ReverseStep::renameBack(renamed, QStringLiteral("a.txt"))});

    // Runs the recorded step for real, which proves that its url and old name are usable and not
    // just equal to the expected values.
    await(journal.undoTop());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a.txt"))));
}

// The drafts are the current name, one that trims to nothing and an empty one. None renames the
// file, so the loop can reuse the same model and expect an empty journal after each pass.
TEST_F(FileListRenameTest, anUnchangedOrBlankNameOnlyClosesTheField)
{
    for (const QString& draft : {QStringLiteral("a.txt"), QStringLiteral(" \t "), QString()}) {
        const qint64 reloadsBefore = model->reloadGeneration();
        commit(draft);
        EXPECT_FALSE(model->renamingItemID()) << draft.toStdString();
        EXPECT_EQ(model->reloadGeneration(), reloadsBefore) << draft.toStdString();
        EXPECT_TRUE(journal.footprints().isEmpty()) << draft.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a.txt"))));
    }
}

TEST_F(FileListRenameTest, aTakenNameIsRefusedAndOfferedAgainAfterTheAlert)
{
    TestSupport::writeFile(path(QStringLiteral("c.txt")), "c");
    await(model->reload());
    commit(QStringLiteral("c.txt"));

    EXPECT_EQ(model->errorMessage(), L10n::format(QStringLiteral("filelist.rename.name_in_use %@"),
                                                  {QStringLiteral("c.txt")}));
    // The field stays closed while the alert is up; it is confirmErrorMessage below that brings it
    // back.
    EXPECT_FALSE(model->renamingItemID());
    QFile existing(path(QStringLiteral("c.txt")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The file that held the name keeps its content, so the refused rename did not replace it.
    EXPECT_EQ(existing.readAll(), "c");
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a.txt"))));

    model->confirmErrorMessage();
    const QUrl original = urlOf(path(QStringLiteral("a.txt")));
    ASSERT_TRUE(waitUntil([&] { return model->renamingItemID().has_value(); }));
    EXPECT_EQ(model->renamingItemID(), original);
    // The reopened field offers the refused name for editing, not the current one, while the item
    // being renamed is still a.txt.
    EXPECT_EQ(model->renameDraft(), QStringLiteral("c.txt"));
    EXPECT_EQ(model->selectedItemIDs(), QSet<QUrl>{original});
    ASSERT_TRUE(model->revealItemRequest());
    EXPECT_EQ(model->revealItemRequest()->url, original);
}

// The file is deleted and the list reloaded between the refusal and the confirmation, so the item
// to be renamed no longer exists when the field would return.
TEST_F(FileListRenameTest, nothingReopensWhenTheItemWentAwayMeanwhile)
{
    TestSupport::writeFile(path(QStringLiteral("c.txt")));
    await(model->reload());
    commit(QStringLiteral("c.txt"));
    QFile::remove(path(QStringLiteral("a.txt")));
    await(model->reload());

    model->confirmErrorMessage();
    // Five times the restart delay of 20 ms, so a field that was going to reopen would have done
    // so.
    pump(100);
    EXPECT_FALSE(model->renamingItemID());
}

// Covers a path into a subfolder, a path to the parent, the two dot names and a name with a null
// character in it. Unlike a name in use, these are not offered again after the alert.
TEST_F(FileListRenameTest, namesThatWouldLeaveTheFolderAreRefusedWithoutReopening)
{
    // Makes sub/x.txt a reachable target, so its refusal is not just due to a missing folder.
    QDir(folder).mkdir(QStringLiteral("sub"));
    await(model->reload());
    for (const QString& draft :
         {QStringLiteral("sub/x.txt"), QStringLiteral("../x.txt"), QStringLiteral(".."),
          QStringLiteral("."), QStringLiteral("bad") + QChar(u'\0') + QStringLiteral("name")}) {
        // Each pass must raise its own error; a message left from the previous draft would hide a
        // missing one.
        model->setErrorMessage(std::nullopt);
        commit(draft);
        EXPECT_TRUE(model->errorMessage()) << draft.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a.txt")))) << draft.toStdString();
        model->confirmErrorMessage();
        pump(60);
        EXPECT_FALSE(model->renamingItemID()) << draft.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("sub/x.txt"))));
    EXPECT_FALSE(QFileInfo::exists(scratch->path() + QStringLiteral("/../x.txt")));
    EXPECT_TRUE(journal.footprints().isEmpty());
}

// Confirming an alert reopens the field just after a refused rename, not after an error from
// elsewhere.
TEST_F(FileListRenameTest, dismissingAnUnrelatedAlertOpensNoField)
{
    model->setErrorMessage(QStringLiteral("something else"));
    model->confirmErrorMessage();
    pump(60);
    EXPECT_FALSE(model->renamingItemID());
}

} // namespace
