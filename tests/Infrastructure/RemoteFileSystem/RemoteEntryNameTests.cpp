#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

#include <QString>

#include <gtest/gtest.h>

TEST(RemoteEntryName, RefusesNamesThatLeaveOrNameAnotherFolder)
{
    const QString nul = QStringLiteral("a") + QChar(0) + u'b';
    const std::pair<QString, bool> cases[] = {
        {"notes.txt", true}, {" spaced ", true}, {"...", true}, {".hidden", true},
        {"", false},         {".", false},       {"..", false}, {"a/b", false},
        {"/", false},        {"../x", false},    {nul, false},
    };
    for (const auto& [name, acceptable] : cases)
        EXPECT_EQ(RemoteEntryName::isAcceptable(name), acceptable) << name.toStdString();
}
