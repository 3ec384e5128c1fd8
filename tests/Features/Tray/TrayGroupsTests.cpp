#include "Common/UI/ElidedLabel.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/RemoteConnection.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TraySection.h"
#include "Features/Tray/Views/TraySymbolLabel.h"
#include "Features/Tray/Views/RemoteConnectionsMenuGroup.h"
#include "Features/Tray/Views/WorkspacesMenuGroup.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

WorkspaceSnapshot workspace(const QString& name, bool isDefault = false)
{
    WorkspaceSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.name = name;
    snapshot.isDefault = isDefault;
    return snapshot;
}

std::unique_ptr<RemoteConnection> connection(const QString& name, const QString& protocol,
                                             const QString& server)
{
    return std::make_unique<RemoteConnection>(QUuid::createUuid(), name, protocol, server, 0,
                                              QStringLiteral("me"), QString(), std::nullopt,
                                              std::nullopt, std::nullopt, 0, QDateTime(),
                                              std::nullopt, std::nullopt, std::nullopt);
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QString hint(QWidget* row)
{
    auto* label = row->findChild<QLabel*>("shortcutHint");
    return label ? label->text() : QString();
}

} // namespace

TEST(WorkspacesMenuGroup, RowsMarkTheActiveAndDefaultWorkspacesWithTheirOptionKeys)
{
    QList<WorkspaceSnapshot> list{workspace("Home", true)};
    for (int i = 1; i <= 11; ++i)
        list.append(workspace(QStringLiteral("W%1").arg(i)));
    QList<QUuid> activated;
    WorkspacesMenuGroup group(true, [&](const QUuid& id) { activated.append(id); });
    group.setWorkspaces(list, list[2].id);

    const QList<QWidget*> rows = group.section()->rows();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(group.section()->countText(), "12");
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(!rows[i]->findChild<QWidget*>("checkmark")->isHidden(), i == 2) << i;
    EXPECT_TRUE(rows[0]->findChild<QWidget*>("lock"));
    EXPECT_FALSE(rows[1]->findChild<QWidget*>("lock"));
    EXPECT_EQ(rows[0]->findChild<ElidedLabel*>("name")->text(), list[0].displayName());
    EXPECT_EQ(hint(rows[0]), QStringLiteral("Alt+`"));
    EXPECT_EQ(hint(rows[1]), QStringLiteral("Alt+1"));
    EXPECT_EQ(hint(rows[10]), QStringLiteral("Alt+0"));
    EXPECT_EQ(hint(rows[11]), QString());

    // The active row activates too; the rest is the popover's business.
    click(rows[2]);
    click(rows[5]);
    EXPECT_EQ(activated, QList<QUuid>({list[2].id, list[5].id}));

    // An id that matches nothing: no checkmark at all.
    group.setWorkspaces(list, QUuid::createUuid());
    for (QWidget* row : group.section()->rows())
        EXPECT_TRUE(row->findChild<QWidget*>("checkmark")->isHidden());
}

TEST(TraySection, HeaderTogglesUnlessAlwaysOpenWhichKeepsTheRememberedState)
{
    WorkspacesMenuGroup group(false, [](const QUuid&) {});
    group.setWorkspaces({}, {});
    TraySection* section = group.section();
    EXPECT_EQ(section->countText(), "0");
    EXPECT_FALSE(section->rowsShown());
    EXPECT_FALSE(section->chevron()->isHidden());
    EXPECT_EQ(section->chevron()->rotation(), 0);

    click(section->header());
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(section->chevron()->rotation(), 90);

    group.setAlwaysExpanded(true);
    EXPECT_TRUE(section->chevron()->isHidden());
    click(section->header());
    click(section->header());
    click(section->header());
    EXPECT_TRUE(section->isExpanded());
    EXPECT_TRUE(section->rowsShown());

    group.setAlwaysExpanded(false);
    EXPECT_TRUE(section->rowsShown()); // open, as it last was
    click(section->header());
    EXPECT_FALSE(section->rowsShown());
}

TEST(RemoteConnectionsMenuGroup, RowsShowProtocolAndOpenOrEditTheConnection)
{
    auto sftp = connection("Build box", "sftp", "build.example");
    auto s3 = connection("Bucket", "s3", "s3.example");
    auto odd = connection("<b>odd</b>", "gopher", "");
    QList<QUuid> activated;
    RemoteConnectionsMenuGroup group(false, [&](const QUuid& id) { activated.append(id); });
    group.setConnections({sftp.get(), s3.get(), odd.get()});

    const QList<QWidget*> rows = group.section()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->findChild<QLabel*>("protocolLabel")->text(), "SFTP");
    EXPECT_EQ(rows[1]->findChild<QLabel*>("protocolLabel")->text(), "Amazon S3");
    EXPECT_EQ(rows[1]->findChild<TraySymbolLabel*>("protocolIcon")->symbol(), "cloud");
    EXPECT_EQ(rows[2]->findChild<QLabel*>("protocolLabel")->text(), "SFTP");
    EXPECT_EQ(rows[2]->findChild<ElidedLabel*>("name")->text(), "<b>odd</b>");
    EXPECT_TRUE(rows[0]->toolTip().contains(sftp->openURL()->toString()));

    click(rows[1]);
    EXPECT_EQ(activated, QList<QUuid>({s3->id()}));

    QObject observer;
    QList<Notification> posted;
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeEditRemoteConnection, &observer,
        [&](const Notification& note) { posted.append(note); });
    QMenu* menu = RemoteConnectionsMenuGroup::makeContextMenu(sftp->id(), rows[0]);
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    ASSERT_EQ(posted.size(), 1); // at once, not a turn later
    EXPECT_EQ(posted.first().object.value<QUuid>(), sftp->id());
    EXPECT_EQ(activated.size(), 1);
}

// The address and the server are outside text: the tooltip shows them, never reads them as markup.
TEST(RemoteConnectionsMenuGroup, TooltipShowsTheAddressEscaped)
{
    auto markup = connection("M", "ftp", "host<b>x");
    markup->setRemotePath("/<i>docs</i>");
    RemoteConnectionsMenuGroup group(false, [](const QUuid&) {});
    group.setConnections({markup.get()});
    const QString shown = markup->openURL() ? markup->openURL()->toString() : markup->server();
    const QString tip = group.section()->rows().first()->toolTip();
    EXPECT_TRUE(tip.contains(shown.toHtmlEscaped())) << tip.toStdString();
    EXPECT_FALSE(tip.contains("<b>") || tip.contains("<i>")) << tip.toStdString();
}
