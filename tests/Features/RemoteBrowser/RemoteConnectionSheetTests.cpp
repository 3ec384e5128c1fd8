#include "Features/RemoteBrowser/Views/RemoteConnectionSheet.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;

namespace {

class RemoteConnectionSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        m_store = ObjectStore::open(m_scratch->filePath("store.sqlite"));
        m_hostKeys = std::make_shared<HostKeyStore>(m_scratch->filePath("hostkeys.json"));
        NotificationCenter::defaultCenter().addObserver(
            NotificationName::tessaplumeBookmarksDidChange, &m_observer,
            [this](const Notification&) { ++m_changes; });
    }

    RemoteConnectionSheet::Services services(const QString& secret = {})
    {
        return {[secret](const QString&) {
                    return QtFuture::makeReadyFuture(
                        secret.isEmpty() ? std::nullopt : std::optional<QString>(secret));
                },
                m_hostKeys};
    }

    ModelContext& context() { return m_store->mainContext(); }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<ObjectStore> m_store;
    std::shared_ptr<HostKeyStore> m_hostKeys;
    QObject m_observer;
    int m_changes = 0;
};

TEST_F(RemoteConnectionSheetTest, ANewConnectionIsAddedAfterTheLastOne)
{
    auto existing = context().insert(std::make_unique<RemoteConnection>(
        QUuid::createUuid(), "Old", "ftp", "h", 21, "u", "acct", std::nullopt, std::nullopt,
        std::nullopt, 5, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
        std::nullopt));
    context().save();

    RemoteConnectionSheet sheet(RemoteConnectionSheet::Mode::create, nullptr, context(), {},
                                services());
    EXPECT_EQ(sheet.field("port")->text(), "22");
    EXPECT_EQ(sheet.field("s3Region")->text(), "us-east-1");
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    EXPECT_FALSE(sheet.hostKeySection()->isVisibleTo(&sheet));

    sheet.protocolPicker()->setCurrentIndex(sheet.protocolPicker()->findData("ftp"));
    EXPECT_EQ(sheet.field("port")->text(), "21");
    sheet.field("name")->setText("  Files ");
    sheet.field("server")->setText(" ftp.example.org ");
    sheet.field("username")->setText("me");
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    sheet.field("password")->setText(" ");
    sheet.field("port")->setText("70000");
    ASSERT_TRUE(sheet.primaryButton()->isEnabled());
    sheet.primaryButton()->click();

    RemoteConnection* created = sheet.createdConnection();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name(), "Files");
    EXPECT_EQ(created->server(), "ftp.example.org");
    EXPECT_EQ(created->port(), 21);
    EXPECT_EQ(created->sortOrder(), existing->sortOrder() + 1);
    EXPECT_NE(created->passwordAccount(), created->id().toString(QUuid::WithoutBraces));
    EXPECT_EQ(QUuid::fromString(created->passwordAccount()).isNull(), false);
    EXPECT_FALSE(created->s3Region());
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(RemoteConnectionSheetTest, EditingKeepsTheAccountAndShowsThePinnedHostKey)
{
    auto* connection = context().insert(std::make_unique<RemoteConnection>(
        QUuid::createUuid(), "Box", "sftp", "box.example.org", 2222, "me", "account-1",
        std::nullopt, std::nullopt, std::nullopt, 0, QDateTime::currentDateTimeUtc(),
        QStringLiteral("eu-west-1"), std::nullopt, std::nullopt));
    context().save();
    ASSERT_TRUE(await(m_hostKeys->verify("box.example.org", 2222, "SHA256:abc", "ssh-ed25519")));

    int connects = 0;
    RemoteConnectionSheet sheet(
        RemoteConnectionSheet::Mode::editAndConnect, connection, context(),
        [&](RemoteConnection&) { ++connects; }, services("stored-secret"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.hostKeySection()->isVisibleTo(&sheet); }, 2000));
    EXPECT_EQ(sheet.fingerprintLabel()->text(), "SHA256:abc");
    EXPECT_EQ(sheet.field("password")->text(), "stored-secret");

    sheet.resetHostKeyButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sheet.resetHostKeyButton()->isVisibleTo(&sheet); }, 2000));
    EXPECT_TRUE(sheet.fingerprintLabel()->isVisibleTo(&sheet));
    QFuture<std::optional<HostKeyStore::PinnedKey>> pin =
        m_hostKeys->pinnedKey("box.example.org", 2222);
    ASSERT_TRUE(await(pin));
    EXPECT_FALSE(pin.result());

    // Saving as FTP clears the S3 fields and keeps the keyring account.
    sheet.protocolPicker()->setCurrentIndex(sheet.protocolPicker()->findData("ftp"));
    EXPECT_EQ(sheet.field("port")->text(), "2222");
    sheet.primaryButton()->click();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(connection->protocolRaw(), "ftp");
    EXPECT_EQ(connection->port(), 2222);
    EXPECT_FALSE(connection->s3Region());
    EXPECT_EQ(connection->passwordAccount(), "account-1");
    EXPECT_EQ(m_changes, 1);
}

// A saved start folder whose name is not UTF-8 is shown as the lists show it; what the user
// leaves of it keeps its bytes, what they type is text, U+EF80 included.
TEST_F(RemoteConnectionSheetTest, TheFoldersKeepTheBytesTheUserLeftAndTakeTypedText)
{
    auto* connection = context().insert(std::make_unique<RemoteConnection>(
        QUuid::createUuid(), "Box", "sftp", "box.example.org", 22, "me", "account-1",
        FileNameBytes::toText("/srv/caf\xE9"), FileNameBytes::toText("/home/me/d\xFC"),
        std::nullopt, 0, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
        std::nullopt));
    context().save();
    RemoteConnectionSheet sheet(
        RemoteConnectionSheet::Mode::editAndConnect, connection, context(),
        [](RemoteConnection&) {}, services("stored-secret"));
    QLineEdit* remote = sheet.field("remotePath");
    QLineEdit* local = sheet.field("localPath");
    EXPECT_EQ(remote->text(), "/srv/caf\\xE9");
    EXPECT_EQ(local->text(), "/home/me/d\\xFC");
    remote->setText(remote->text() + QString::fromUtf8("/\xEE\xBE\x80 \\xE9"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.primaryButton()->isEnabled(); }, 2000));
    sheet.primaryButton()->click();
    EXPECT_EQ(FileNameBytes::fromText(connection->remotePath().value_or("")),
              "/srv/caf\xE9/\xEE\xBE\x80 \\xE9");
    EXPECT_EQ(FileNameBytes::fromText(connection->localPath().value_or("")), "/home/me/d\xFC");
}

} // namespace
