#include "Support/TestSupport.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Compare/FileCompareError.h"
#include "Infrastructure/Compare/FileCompareService.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Kind = CompareDifference::Kind;

// Qt 6.4's result() checks for an error before it takes the future's lock: when the work fails
// just then, it reads a result that was never stored instead of throwing. Waiting first is safe.
template <typename T> T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

class FileCompareServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    FileCompareService service;

    QString path(const QString& relative) const { return dir->filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }
    void file(const QString& relative, const QByteArray& contents = "x")
    {
        TestSupport::writeFile(path(relative), contents);
    }
    void folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void link(const QString& relative, const QString& target)
    {
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }

    FolderCompareResult compare(bool hidden = false, QStringList* reported = nullptr)
    {
        return resultOf(
            service.compareFolders(url("L"), url("R"), hidden, [reported](const QString& relative) {
                if (reported)
                    reported->append(relative);
            }));
    }
};

} // namespace

TEST_F(FileCompareServiceTest, WalksPathsInOrderAndListsAOneSidedFolderOnce)
{
    folder("L");
    folder("R");
    EXPECT_EQ(compare(), FolderCompareResult{});

    for (int i = 0; i < 20; ++i)
        file(QStringLiteral("L/only/%1").arg(i));
    file("L/a/x");
    file("L/a/y");
    file("R/a");
    file("L/a b", "same");
    file("R/a b", "same");
    file("L/size", "one");
    file("R/size", "three");
    file("L/tail", "abcd");
    file("R/tail", "abce");
    file("L/empty", "");
    file("R/empty", "");
    file("R/new");
    link("L/ln", "somewhere");
    link("R/ln", "elsewhere");
    link("L/same-link", "t");
    link("R/same-link", "t");
    link("L/link-vs-file", "t");
    file("R/link-vs-file");

    QStringList reported;
    const FolderCompareResult result = compare(false, &reported);
    const QList<CompareDifference> expected{
        {"a", Kind::typeMismatch},      {"a/x", Kind::onlyInLeft},
        {"a/y", Kind::onlyInLeft},      {"link-vs-file", Kind::typeMismatch},
        {"ln", Kind::contentDiffers},   {"new", Kind::onlyInRight},
        {"only", Kind::onlyInLeft},     {"size", Kind::contentDiffers},
        {"tail", Kind::contentDiffers},
    };
    EXPECT_EQ(result.differences, expected);
    // a, a b, empty, link-vs-file, ln, same-link, size, tail
    EXPECT_EQ(result.comparedItemCount, 8);
    EXPECT_EQ(reported, QStringList({"a b", "empty", "tail"}));
}

TEST_F(FileCompareServiceTest, HiddenItemsTakePartOnlyWhenAsked)
{
    file("L/.git/config", "a");
    file("R/.git/config", "b");
    file("L/.only");
    file("L/shown");
    file("R/shown");
    EXPECT_TRUE(compare(false).differences.isEmpty());
    const QList<CompareDifference> expected{{".git/config", Kind::contentDiffers},
                                            {".only", Kind::onlyInLeft}};
    EXPECT_EQ(compare(true).differences, expected);
}

TEST_F(FileCompareServiceTest, UnreadableFoldersAndRootsAreReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    file("L/locked/a");
    file("R/locked/a");
    file("R/locked/b");
    QFile::setPermissions(path("L/locked"), QFile::WriteOwner);
    const QList<CompareDifference> expected{{"locked", Kind::unreadable}};
    EXPECT_EQ(compare().differences, expected);
    QFile::setPermissions(path("R"), QFile::WriteOwner);
    try {
        compare();
        ADD_FAILURE() << "no error";
    } catch (const FileCompareError& error) {
        EXPECT_EQ(error.errorCase(), FileCompareError::Case::cannotEnumerate);
        EXPECT_EQ(error.folderName(), "R");
    }
    QFile::setPermissions(path("R"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(path("L/locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileCompareServiceTest, MissingRootsCannotBeEnumerated)
{
    folder("R");
    try {
        compare();
        ADD_FAILURE() << "no error";
    } catch (const FileCompareError& error) {
        EXPECT_EQ(error.errorCase(), FileCompareError::Case::cannotEnumerate);
        EXPECT_EQ(error.description(),
                  L10n::format("compare.error.cannot_enumerate", {QStringLiteral("L")}));
    }
}

TEST_F(FileCompareServiceTest, FilesCompareByLinkDestinationSizeAndContent)
{
    QByteArray big(3 * 1024 * 1024, 'a');
    file("big1", big);
    big[big.size() - 1] = 'b';
    file("big2", big);
    file("big3", big);
    file("e1", "");
    file("e2", "");
    file("short", "a");
    link("l1", "x");
    link("l2", "x");
    link("l3", "y");
    folder("dir");
    const struct {
        const char* first;
        const char* second;
        bool equal;
    } cases[] = {{"big1", "big2", false}, {"big2", "big3", true}, {"e1", "e2", true},
                 {"short", "e1", false},  {"l1", "l2", true},     {"l1", "l3", false},
                 {"l1", "short", false}};
    for (const auto& c : cases)
        EXPECT_EQ(resultOf(service.compareFiles(url(c.first), url(c.second))), c.equal)
            << c.first << " " << c.second;

    EXPECT_THROW(resultOf(service.compareFiles(url("dir"), url("short"))), FileCompareError);
    EXPECT_THROW(resultOf(service.compareFiles(url("missing"), url("short"))), FileSystemError);
}

TEST_F(FileCompareServiceTest, CancellingEndsAWalkWithTheCancellationError)
{
    file("L/a", "same");
    file("R/a", "same");
    auto cancellation = std::make_shared<TransferCancellation>();
    cancellation->setFlag(true);
    try {
        resultOf(service.compareFolders(url("L"), url("R"), false, {}, cancellation));
        ADD_FAILURE() << "no error";
    } catch (const FileCompareError& error) {
        EXPECT_EQ(error.errorCase(), FileCompareError::Case::cancelled);
    }
}
