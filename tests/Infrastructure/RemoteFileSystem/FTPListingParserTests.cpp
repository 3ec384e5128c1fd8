#include "Infrastructure/RemoteFileSystem/FTPListingParser.h"

#include <gtest/gtest.h>

namespace {

RemoteFileEntry file(const QString& path, const QString& name, std::optional<qint64> size)
{
    return {path, name, false, size, std::nullopt};
}

RemoteFileEntry folder(const QString& path, const QString& name)
{
    return {path, name, true, std::nullopt, std::nullopt};
}

QStringList names(const QList<RemoteFileEntry>& entries)
{
    QStringList result;
    for (const RemoteFileEntry& entry : entries)
        result.append(entry.name);
    return result;
}

} // namespace

TEST(FTPListingParser, ReadsOneLineOfEitherForm)
{
    struct Case {
        const char* line;
        std::optional<RemoteFileEntry> expected;
    };
    const QString parent = QStringLiteral("/pub");
    const Case cases[] = {
        {"-rw-r--r--   1 owner group   1234 Jan 01 12:00 notes.txt",
         file("/pub/notes.txt", "notes.txt", 1234)},
        {"drwxr-xr-x   2 owner group   4096 Mar  3  2023 photos", folder("/pub/photos", "photos")},
        {"  -rw-r--r-- 1 o g 5 Jan 1 12:00 my file  name.txt\t",
         file("/pub/my file  name.txt", "my file  name.txt", 5)},
        {"lrwxrwxrwx 1 o g 11 Jan 1 12:00 current -> releases/42",
         file("/pub/current", "current", 11)},
        {"-rw-r--r-- 1 o g 12ab Jan 1 12:00 odd", file("/pub/odd", "odd", 0)},
        {"-rw-r--r-- 1 o g +77 Jan 1 12:00 signed", file("/pub/signed", "signed", 77)},
        {"-rw-r--r-- 1 owner 1234 Jan 01 12:00 nogroup", std::nullopt},
        {"total 42", std::nullopt},
        {"", std::nullopt},
        {"crw-rw-rw- 1 root root 1, 3 Jan 1 12:00 null", std::nullopt},
        {"brw-rw---- 1 root disk 8 Jan 1 12:00 sda", std::nullopt},
        {"prw-r--r-- 1 o g 0 Jan 1 12:00 fifo", std::nullopt},
        {"srwxr-xr-x 1 o g 0 Jan 1 12:00 sock", std::nullopt},
        {"drwxr-xr-x 2 o g 4096 Jan 1 12:00 .", std::nullopt},
        {"drwxr-xr-x 2 o g 4096 Jan 1 12:00 ..", std::nullopt},
        {"01-31-24  10:15AM       <DIR>          Reports", folder("/pub/Reports", "Reports")},
        {"01-31-24  10:15AM       <dir> lower", file("/pub/lower", "lower", std::nullopt)},
        {"01-31-24  10:15PM            2048 budget.xlsx",
         file("/pub/budget.xlsx", "budget.xlsx", 2048)},
        {"2024-01-31  22:15   1,024 grouped.bin",
         file("/pub/grouped.bin", "grouped.bin", std::nullopt)},
        {"31-01-2024  22:15   9 24h name with spaces",
         file("/pub/24h name with spaces", "24h name with spaces", 9)},
        {"01/31/24  10:15AM  <DIR> slashes", std::nullopt},
        {"01-31-24  1015AM  <DIR> nocolon", std::nullopt},
        {"01-31-24  10:15AM  <DIR> ..", std::nullopt},
        {"01-31-24  10:15AM  <DIR>", std::nullopt},
        {"-rw-r--r-- 1 o g 5 Jan 1 12:00 ../../etc/passwd", std::nullopt},
        {"01-31-24  10:15AM  <DIR> up/../..", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FTPListingParser::parseListLine(QString::fromUtf8(c.line), parent), c.expected);
    }
    EXPECT_EQ(FTPListingParser::parseListLine(
                  QStringLiteral("-rw-r--r-- 1 o g 5 Jan 1 12:00 a") + QChar(0) + u'b', parent),
              std::nullopt);
}

TEST(FTPListingParser, ListingSortsFoldersFirstByNumberAwareNameAcrossFormsAndLineEnds)
{
    const QString unixEnds = QStringLiteral("total 4\n"
                                            "-rw-r--r-- 1 o g 1 Jan 1 12:00 b\n"
                                            "drwxr-xr-x 2 o g 4096 Jan 1 12:00 dir10\n"
                                            "01-31-24  10:15AM  <DIR> dir2\n"
                                            "-rw-r--r-- 1 o g 2 Jan 1 12:00 A\n"
                                            "\n");
    QString crlf = unixEnds;
    crlf.replace(u'\n', QStringLiteral("\r\n"));

    const QList<RemoteFileEntry> entries = FTPListingParser::parseList(unixEnds, "/");
    EXPECT_EQ(names(entries), QStringList({"dir2", "dir10", "A", "b"}));
    EXPECT_EQ(entries.first().path, QStringLiteral("/dir2"));
    EXPECT_EQ(FTPListingParser::parseList(crlf, "/"), entries);
    EXPECT_TRUE(FTPListingParser::parseList(QString(), "/").isEmpty());
}

TEST(FTPListingParser, NameListKeepsServerOrderAndTakesLastComponent)
{
    const QString text =
        QStringLiteral("zeta\r\nsub/dir/alpha.txt\n.\n..\n  \ntrailing/\n./x/..\n");
    const QList<RemoteFileEntry> entries = FTPListingParser::parseNameList(text, "/base/");
    EXPECT_EQ(entries, (QList<RemoteFileEntry>{file("/base/zeta", "zeta", std::nullopt),
                                               file("/base/alpha.txt", "alpha.txt", std::nullopt),
                                               file("/base/trailing", "trailing", std::nullopt)}));
    EXPECT_EQ(FTPListingParser::parseNameLine(QStringLiteral("a/b"), "/")->path,
              QStringLiteral("/b"));
}
