/*
 * Reads volume labels from small ext2 images and from paths that hold no file system. The lambda
 * creates an image in the scratch folder, formats it with `mke2fs` and returns the encoded path
 * that `FileSystemLabel::read` takes. An unlabelled image, a text file and a missing file must all
 * give the same empty string, so a caller cannot tell these cases apart.
 */
#include "Infrastructure/FileSystem/FileSystemLabel.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// A disk image stands in for a stick mounted where no device manager or disk service names it:
// the label is read from the file system itself.
TEST(FileSystemLabelTest, ReadsTheLabelOfTheFileSystemOnADevice)
{
    auto dir = TestSupport::makeScratchDir();
    const auto image = [&](const QString& name, const QStringList& label) {
        const QString path = dir->filePath(name);
        QFile file(path);
        // `mke2fs` takes the size of the file system from the file, so it is extended to 1 MiB
        // first and closed before the tool runs.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(1024 * 1024));
        file.close();
        // `-F` is needed because the target is a regular file and not a block device. The label
        // options go before the path, and an empty list formats the image without a label.
        const int status = QProcess::execute(QStringLiteral("/usr/sbin/mke2fs"),
                                             QStringList{QStringLiteral("-q"), QStringLiteral("-F"),
                                                         QStringLiteral("-t"), QStringLiteral("ext2")}
                                                 + label + QStringList{path});
        EXPECT_EQ(status, 0) << "mke2fs (e2fsprogs) is needed";
        return QFile::encodeName(path);
    };
    EXPECT_EQ(FileSystemLabel::read(image(QStringLiteral("stick.img"),
                                          {QStringLiteral("-L"), QStringLiteral("PLUMESTICK")})),
              QStringLiteral("PLUMESTICK"));
    EXPECT_EQ(FileSystemLabel::read(image(QStringLiteral("plain.img"), {})), QString());
    TestSupport::writeFile(dir->filePath(QStringLiteral("notes.txt")), "no file system");
    EXPECT_EQ(FileSystemLabel::read(QFile::encodeName(dir->filePath(QStringLiteral("notes.txt")))),
              QString());
    EXPECT_EQ(FileSystemLabel::read(QFile::encodeName(dir->filePath(QStringLiteral("gone.img")))),
              QString());
}
