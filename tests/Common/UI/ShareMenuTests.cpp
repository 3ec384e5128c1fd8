#include "Common/UI/ShareMenu.h"

#include <gtest/gtest.h>

TEST(ShareMenu, MailAttachesEveryFileAsItsOwnArgument)
{
    const auto find = [](const QString& name) { return QStringLiteral("/usr/bin/") + name; };
    const QList<ShareMenu::Target> targets = ShareMenu::targets(
        {QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/$(x).pdf")}, find);
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets.first().program, "/usr/bin/xdg-email");
    EXPECT_EQ(targets.first().arguments,
              QStringList({"--attach", "/tmp/a b.txt", "--attach", "/tmp/$(x).pdf"}));
    EXPECT_TRUE(ShareMenu::targets({}, find).isEmpty());
    EXPECT_TRUE(ShareMenu::targets({QUrl::fromLocalFile("/tmp/a")}, [](const QString&) {
                    return QString();
                }).isEmpty());
}
