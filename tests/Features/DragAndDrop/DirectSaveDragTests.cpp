#include "Features/DragAndDrop/ViewModels/DirectSaveDrag.h"

#include "Domain/Support/FileNameBytes.h"

#include <QSysInfo>

#include <gtest/gtest.h>

TEST(DirectSaveDrag, WritesOnlyWhereALocalPlainFileIsNamed)
{
    struct Case {
        QByteArray uri;
        std::optional<QString> path;
    };
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const Case cases[] = {
        {"file:///home/ann/a.txt", QStringLiteral("/home/ann/a.txt")},
        {"file:///home/ann/My%20Report.pdf\r\n", QStringLiteral("/home/ann/My Report.pdf")},
        {"file://localhost/tmp/a.txt", QStringLiteral("/tmp/a.txt")},
        {"file://" + host + "/tmp/a.txt", QStringLiteral("/tmp/a.txt")},
        // A name's bytes, whether they are UTF-8 or not.
        {"file:///tmp/caf%E9/r%C3%A9sum%C3%A9.txt",
         FileNameBytes::toText("/tmp/caf\xE9/r\xC3\xA9sum\xC3\xA9.txt")},
        // Another machine, another scheme, or no file name: nothing is written.
        {"file://elsewhere.invalid/tmp/a.txt", std::nullopt},
        {"smb://server/share/a.txt", std::nullopt},
        {"/tmp/a.txt", std::nullopt},
        {"file:///tmp/", std::nullopt},
        {"file:///", std::nullopt},
        {"", std::nullopt},
        // A path that climbs out of the folder it names is not taken.
        {"file:///tmp/x/../../etc/passwd", std::nullopt},
        {"file:///tmp/x/%2E%2E/a.txt", std::nullopt},
        {"file:///tmp/a.txt?x=1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectSaveDrag::localPath(c.uri), c.path) << c.uri.toStdString();
}
