/*
 * Checks packing items into a zip and expanding one through the list model, against the real file
 * system. Each test lays out files in a scratch folder, waits for compress or unzipInPlace, then
 * inspects the disk, the model and the journal. Archives are read back with libarchive, so entry
 * paths are checked independently of the model. The tests settle how names are chosen when taken,
 * which paths entries get, what is journaled and what a failed expansion leaves behind.
 */
#include "Features/FileList/ViewModels/FileCommandTestSupport.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

using namespace FileCommandTestSupport;

namespace {

// Opens the archive with zip support alone and walks its headers without extracting data. The
// names are sorted, so comparisons don't depend on the order in which entries were written.
QStringList entryNames(const QString& archivePath)
{
    QStringList names;
    struct archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    EXPECT_EQ(archive_read_open_filename(zip, QFile::encodeName(archivePath).constData(), 4096),
              ARCHIVE_OK);
    struct archive_entry* entry = nullptr;
    // Stops at the first status other than ARCHIVE_OK, which covers the normal end of the archive
    // as well as an error.
    while (archive_read_next_header(zip, &entry) == ARCHIVE_OK)
        names << QString::fromUtf8(archive_entry_pathname(entry));
    archive_read_free(zip);
    names.sort();
    return names;
}

// A file that can't be opened gives an empty array, so a comparison with non-empty text also
// proves that the file exists.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileListArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        folder = scratch->path();
        model = std::make_unique<FileListViewModel>(urlOf(folder),
                                                    std::make_shared<FileSystemRepository>());
        model->setFootprints(&journal);
    }

    QString path(const QString& name) const { return folder + u'/' + name; }
    QUrl url(const QString& name) const { return urlOf(path(name)); }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    // The model gets a pointer to this journal. Declared before the model, it is destroyed after
    // it.
    FootprintsStore journal;
    std::unique_ptr<FileListViewModel> model;
};

TEST_F(FileListArchiveTest, aFolderIsPackedUnderItsOwnNameJournaledAndListed)
{
    TestSupport::writeFile(path(QStringLiteral("Photos/a.jpg")), "jpeg");
    await(model->compress({url(QStringLiteral("Photos"))}));

    const QString archive = path(QStringLiteral("Photos.zip"));
    ASSERT_TRUE(QFileInfo::exists(archive)) << model->errorMessage().value_or("").toStdString();
    EXPECT_TRUE(entryNames(archive).contains(QStringLiteral("Photos/a.jpg")));
    // The test never calls reload, so the entry is there because the model brought its own list up
    // to date.
    EXPECT_TRUE(names(model->items()).contains(QStringLiteral("Photos.zip")));
    EXPECT_FALSE(model->selectedItemIDs().contains(urlOf(archive)));
    ASSERT_EQ(journal.footprints().size(), 1);
    EXPECT_EQ(journal.footprints().first().kind, FootprintKind::compress);
    // Undoing a compress means trashing the new archive; the packed folder itself needs no step.
    EXPECT_EQ(journal.footprints().first().steps, QList{ReverseStep::trashCreated(urlOf(archive))});
}

// With Photos.zip and Photos 2.zip taken, the search goes on to Photos 3.zip. Both older files
// must keep their bytes, which shows that neither was opened for writing.
TEST_F(FileListArchiveTest, takenArchiveNamesAreLeftAloneAndTheNextNumberIsUsed)
{
    TestSupport::writeFile(path(QStringLiteral("Photos/a.jpg")), "jpeg");
    TestSupport::writeFile(path(QStringLiteral("Photos.zip")), "first");
    TestSupport::writeFile(path(QStringLiteral("Photos 2.zip")), "second");

    await(model->compress({url(QStringLiteral("Photos"))}));

    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Photos 3.zip"))));
    EXPECT_EQ(contentsOf(path(QStringLiteral("Photos.zip"))), "first");
    EXPECT_EQ(contentsOf(path(QStringLiteral("Photos 2.zip"))), "second");
}

// The three sources share the folder x, so entries start below it: x/one/a.txt becomes one/a.txt.
// The archive still lands in the shown folder, not in x, and takes a localized general name
// instead of one source's name.
TEST_F(FileListArchiveTest, itemsFromSubfoldersArePackedRelativeToTheirCommonFolder)
{
    TestSupport::writeFile(path(QStringLiteral("x/one/a.txt")), "a");
    TestSupport::writeFile(path(QStringLiteral("x/two/b.txt")), "b");
    // A name that a command-line archiver would have taken for an option.
    TestSupport::writeFile(path(QStringLiteral("x/two/-rf")), "dash");

    await(model->compress({url(QStringLiteral("x/one/a.txt")), url(QStringLiteral("x/two/b.txt")),
                           url(QStringLiteral("x/two/-rf"))}));

    const QString archive = path(L10n::text("filelist.compress.archive_name") + ".zip");
    ASSERT_TRUE(QFileInfo::exists(archive)) << model->errorMessage().value_or("").toStdString();
    // In sorted order two/-rf comes before two/b.txt, because the hyphen has a lower code than the
    // letter.
    EXPECT_EQ(entryNames(archive),
              (QStringList{QStringLiteral("one/a.txt"), QStringLiteral("two/-rf"),
                           QStringLiteral("two/b.txt")}));
}

// The source folder Archive is still there when Archive.zip is expanded, so the result goes to
// Archive 2. The file is expected at Archive 2/a.txt, not Archive 2/Archive/a.txt: the packed top
// folder is not nested inside the new one.
TEST_F(FileListArchiveTest, anArchiveExpandsBesideItselfIntoAFreeFolder)
{
    TestSupport::writeFile(path(QStringLiteral("Archive/a.txt")), "a");
    await(model->compress({url(QStringLiteral("Archive"))}));
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("Archive.zip"))));

    await(model->unzipInPlace(url(QStringLiteral("Archive.zip"))));

    EXPECT_FALSE(model->errorMessage());
    EXPECT_EQ(contentsOf(path(QStringLiteral("Archive 2/a.txt"))), "a");
    EXPECT_EQ(contentsOf(path(QStringLiteral("Archive/a.txt"))), "a");
    EXPECT_TRUE(names(model->items()).contains(QStringLiteral("Archive 2")));
    // The single footprint comes from the compress above.
    EXPECT_EQ(journal.footprints().size(), 1) << "an expansion is not journaled";
}

TEST_F(FileListArchiveTest, aDamagedArchiveLeavesNoFolderAndShowsTheError)
{
    // The data starts like a zip and goes on as plain text, so the failure comes from the content
    // and not from the file name.
    TestSupport::writeFile(path(QStringLiteral("Broken.zip")), "PK\x03\x04 not really a zip");
    await(model->reload());
    // Taken after the explicit reload, so the comparison at the end shows that a failed expansion
    // does not list the folder again.
    const qint64 reloadsBefore = model->reloadGeneration();

    await(model->unzipInPlace(url(QStringLiteral("Broken.zip"))));

    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("damaged")))
        << model->errorMessage()->toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Broken"))));
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore);
}

TEST_F(FileListArchiveTest, noItemsDoNothing)
{
    await(model->compress({}));
    // SetUp writes no files, so any entry here would have been made by compress.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    EXPECT_TRUE(journal.footprints().isEmpty());
}

} // namespace
