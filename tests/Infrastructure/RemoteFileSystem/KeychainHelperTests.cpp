#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"

#include "Infrastructure/RemoteFileSystem/KeychainError.h"
#include "SecretServiceTestSession.h"

#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T> QFuture<T> finished(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 15000));
    return future;
}

std::optional<QString> load(const QString& account)
{
    return finished(KeychainHelper::load(account)).result();
}

void save(const QString& password, const QString& account)
{
    finished(KeychainHelper::save(password, account)).waitForFinished();
}

// Runs against gnome-keyring on the process's own session bus; the whole suite shares one keyring.
class KeychainHelperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_session = new SecretServiceTestSession;
        s_started = s_session->start(&s_error);
    }

    static void TearDownTestSuite()
    {
        delete s_session;
        s_session = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_started) << s_error.toStdString(); }

    static inline SecretServiceTestSession* s_session = nullptr;
    static inline bool s_started = false;
    static inline QString s_error;
};

TEST_F(KeychainHelperTest, SaveReplacesTheSecretAndLoadReadsItBack)
{
    const QString account = QStringLiteral("0F5C6F0A-0000-4000-8000-000000000001");
    EXPECT_EQ(load(account), std::nullopt);
    save(QStringLiteral("first"), account);
    save(QStringLiteral("pässwörd ✓ 秘密"), account);
    EXPECT_EQ(load(account), std::optional(QStringLiteral("pässwörd ✓ 秘密")));

    // An empty secret clears the item, and clearing twice is no error.
    save(QString(), account);
    EXPECT_EQ(load(account), std::nullopt);
    save(QString(), account);
    EXPECT_EQ(load(account), std::nullopt);
}

TEST_F(KeychainHelperTest, RemoveForgetsOnlyThatAccount)
{
    const QString kept = QStringLiteral("0F5C6F0A-0000-4000-8000-000000000002");
    const QString removed = QStringLiteral("0F5C6F0A-0000-4000-8000-000000000003");
    save(QStringLiteral("kept"), kept);
    save(QStringLiteral("removed"), removed);
    finished(KeychainHelper::remove(removed)).waitForFinished();
    finished(KeychainHelper::remove(removed)).waitForFinished();
    EXPECT_EQ(load(removed), std::nullopt);
    EXPECT_EQ(load(kept), std::optional(QStringLiteral("kept")));
}

TEST_F(KeychainHelperTest, AnEmptyAccountTouchesNothing)
{
    save(QStringLiteral("secret"), QString());
    EXPECT_EQ(load(QString()), std::nullopt);
    finished(KeychainHelper::remove(QString())).waitForFinished();
}

// Reading from a locked keyring makes the library ask for the keyring's password, which no one
// answers here, as when the user dismisses the prompt.
TEST_F(KeychainHelperTest, AnItemOfALockedKeyringIsUnreadableNotMissing)
{
    const QString stored = QStringLiteral("0F5C6F0A-0000-4000-8000-000000000011");
    const QString never = QStringLiteral("0F5C6F0A-0000-4000-8000-000000000012");
    save(QStringLiteral("secret"), stored);
    QString error;
    ASSERT_TRUE(s_session->lock(&error)) << error.toStdString();
    const auto unlock = qScopeGuard([] {
        QString failure;
        EXPECT_TRUE(s_session->unlock(&failure)) << failure.toStdString();
    });

    QFuture<std::optional<QString>> locked = KeychainHelper::load(stored);
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked.isFinished(); }, 15000));
    try {
        ADD_FAILURE() << "a locked item read as "
                      << locked.result().value_or("nothing").toStdString();
    } catch (const KeychainError& failure) {
        EXPECT_EQ(failure.errorCase(), KeychainError::Case::readFailed);
    }
    EXPECT_EQ(load(never), std::nullopt);
}

} // namespace
