#include "Infrastructure/FileSystem/FileNameContentTypes.h"

#include <gtest/gtest.h>

#include <QMimeDatabase>

// Cached answers are the database's own, whatever order the names come in: names of one suffix,
// names that other pattern shapes match, case-sensitive patterns, dot-files, names without a dot.
TEST(FileNameContentTypes, AnswersAsTheMimeDatabaseDoes)
{
    const QStringList names{
        "notes.txt",   "README.txt",  "README",    "Makefile", "makefile.txt", "a.tar.gz",
        "b.gz",        "c.TAR.GZ",    "NOTES.TXT", "main.c",   "main.C",       "lib.C",
        ".bashrc",     "noextension", "core",      "x.",       "photo.JPG",    "photo.jpeg",
        "archive.zip", "other.zip",   "file~",     "a.b.c.d",  "ChangeLog",    "doc.pdf",
    };
    const QMimeDatabase database;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& name : names) {
            EXPECT_EQ(FileNameContentTypes::forFileName(name),
                      database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name())
                << name.toStdString();
        }
    }
}
