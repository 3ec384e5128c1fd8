#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Kind = HostKeyStore::Verdict::Kind;

const QString keyA = QStringLiteral("SHA256:ZkAslGjFiUHdGf/WUL8rQvkib4PTvQatUV0OUQSncCA");
const QString keyB = QStringLiteral("SHA256:Bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

class HostKeyStoreTest : public ::testing::Test {
protected:
    HostKeyStoreTest()
        : m_dir(TestSupport::makeScratchDir())
        , m_path(m_dir->filePath(QStringLiteral("Tessaplume/hostkeys.json")))
    {
    }

    std::unique_ptr<HostKeyStore> makeStore()
    {
        return std::make_unique<HostKeyStore>(m_path, [this] { return m_now; });
    }

    QByteArray fileBytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QJsonObject fileObject() const { return QJsonDocument::fromJson(fileBytes()).object(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
};

TEST_F(HostKeyStoreTest, FirstUsePinsThenMatchRefreshesOnlyLastSeen)
{
    auto store = makeStore();
    EXPECT_EQ(store->verify(QStringLiteral("Example.org"), 22, keyA, QStringLiteral("ssh-ed25519"))
                  .result()
                  .kind,
              Kind::firstUse);
    const QJsonObject first = fileObject().value(QStringLiteral("example.org:22")).toObject();
    EXPECT_EQ(first.value(QStringLiteral("fingerprint")).toString(), keyA);
    EXPECT_EQ(first.value(QStringLiteral("algorithm")).toString(), QStringLiteral("ssh-ed25519"));
    EXPECT_EQ(first.value(QStringLiteral("firstSeenAt")),
              first.value(QStringLiteral("lastSeenAt")));
    // Seconds since 2001-01-01, not 1970.
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("firstSeenAt")).toDouble(), 794050200.0);
    EXPECT_TRUE(fileBytes().startsWith("{\n  \"example.org:22\" : {\n    \"algorithm\""));

    m_now = m_now.addSecs(60);
    EXPECT_EQ(store->verify(QStringLiteral(" example.ORG\n"), 22, keyA, QStringLiteral("other"))
                  .result()
                  .kind,
              Kind::match);
    const QJsonObject second = fileObject().value(QStringLiteral("example.org:22")).toObject();
    EXPECT_EQ(second.value(QStringLiteral("firstSeenAt")),
              first.value(QStringLiteral("firstSeenAt")));
    EXPECT_EQ(second.value(QStringLiteral("algorithm")).toString(), QStringLiteral("ssh-ed25519"));
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("lastSeenAt")).toDouble(), 794050260.0);

    // A fresh store reads the file back.
    auto reread = makeStore();
    const auto pin = reread->pinnedKey(QStringLiteral("example.org"), 22).result();
    ASSERT_TRUE(pin.has_value());
    EXPECT_EQ(pin->fingerprint, keyA);
    EXPECT_FALSE(reread->pinnedKey(QStringLiteral("example.org"), 2222).result().has_value());
}

TEST_F(HostKeyStoreTest, MismatchKeepsThePinAndTheFileUnchanged)
{
    auto store = makeStore();
    store->verify(QStringLiteral("h"), 22, keyA, QStringLiteral("ssh-ed25519")).waitForFinished();
    const QByteArray before = fileBytes();
    m_now = m_now.addSecs(5);
    const auto verdict =
        store->verify(QStringLiteral("h"), 22, keyB, QStringLiteral("ssh-rsa")).result();
    EXPECT_EQ(verdict.kind, Kind::mismatch);
    ASSERT_TRUE(verdict.stored.has_value());
    EXPECT_EQ(verdict.stored->fingerprint, keyA);
    EXPECT_EQ(fileBytes(), before);
    // Another port is another server.
    EXPECT_EQ(
        store->verify(QStringLiteral("h"), 2222, keyB, QStringLiteral("ssh-rsa")).result().kind,
        Kind::firstUse);
}

TEST_F(HostKeyStoreTest, ConcurrentFirstConnectionsPinOnce)
{
    auto store = makeStore();
    QList<QFuture<HostKeyStore::Verdict>> verdicts;
    for (int i = 0; i < 8; ++i)
        verdicts.append(store->verify(QStringLiteral("h"), 22, keyA, QStringLiteral("a")));
    int firstUses = 0;
    for (auto& verdict : verdicts)
        firstUses += verdict.result().kind == Kind::firstUse ? 1 : 0;
    EXPECT_EQ(firstUses, 1);
}

TEST_F(HostKeyStoreTest, ResetForgetsOnePinAndWritesOnlyWhenSomethingWasRemoved)
{
    auto store = makeStore();
    store->resetTrust(QStringLiteral("h"), 22).waitForFinished();
    EXPECT_FALSE(QFile::exists(m_path));
    store->verify(QStringLiteral("h"), 22, keyA, QStringLiteral("a")).waitForFinished();
    store->verify(QStringLiteral("g"), 22, keyB, QStringLiteral("b")).waitForFinished();
    store->resetTrust(QStringLiteral("H "), 22).waitForFinished();
    EXPECT_EQ(fileObject().keys(), QStringList{QStringLiteral("g:22")});
    store->resetTrust(QStringLiteral("g"), 22).waitForFinished();
    EXPECT_EQ(fileBytes(), QByteArray("{}"));
    EXPECT_EQ(store->verify(QStringLiteral("h"), 22, keyB, QStringLiteral("b")).result().kind,
              Kind::firstUse);
}

TEST_F(HostKeyStoreTest, AFileThatCannotBeDecodedRefusesAndIsNeverOverwritten)
{
    const QByteArray valid =
        R"({"h:22":{"algorithm":"a","fingerprint":"f","firstSeenAt":1,"lastSeenAt":2,"extra":true}})";
    const QByteArray broken[] = {
        "{not json",
        "[]",
        R"({"h:22":{"algorithm":"a","fingerprint":"f","firstSeenAt":1}})",
        R"({"h:22":{"algorithm":"a","fingerprint":"f","firstSeenAt":1,"lastSeenAt":"2026-01-01"}})",
        R"({"h:22":"f"})",
    };
    const auto corruptCopies = [this] {
        const QFileInfo info(m_path);
        QList<QByteArray> copies;
        for (const QString& name : info.dir().entryList({"hostkeys.json.corrupt-*"}, QDir::Files,
                                                        QDir::Name)) {
            QFile copy(info.dir().filePath(name));
            copies.append(copy.open(QIODevice::ReadOnly) ? copy.readAll() : "<unreadable>");
        }
        return copies;
    };
    QList<QByteArray> kept;
    for (const QByteArray& contents : broken) {
        TestSupport::writeFile(m_path, contents);
        auto store = makeStore();
        const auto verdict =
            store->verify(QStringLiteral("x"), 22, keyA, QStringLiteral("a")).result();
        EXPECT_EQ(verdict.kind, Kind::storeUnreadable) << contents.constData();
        EXPECT_FALSE(verdict.problem.isEmpty());
        store->resetTrust(QStringLiteral("h"), 22).waitForFinished();
        EXPECT_FALSE(store->pinnedKey(QStringLiteral("h"), 22).result().has_value());
        EXPECT_EQ(fileBytes(), contents);
        // Every damaged content keeps a copy of its own, in the same second too; the same damage
        // met again by the next start adds none.
        kept.append(contents);
        EXPECT_EQ(corruptCopies(), kept);
        makeStore()->pinnedKey(QStringLiteral("h"), 22).waitForFinished();
        EXPECT_EQ(corruptCopies(), kept);

        // Once repaired, the same store reads it (extra members are ignored).
        TestSupport::writeFile(m_path, valid);
        EXPECT_EQ(store->verify(QStringLiteral("h"), 22, QStringLiteral("f"), QStringLiteral("a"))
                      .result()
                      .kind,
                  Kind::match);
    }
}

TEST_F(HostKeyStoreTest, AFileThatCannotBeReadRefuses)
{
    // A folder in the file's place cannot be read, even by root.
    ASSERT_TRUE(QDir().mkpath(m_path));
    auto store = makeStore();
    EXPECT_EQ(store->verify(QStringLiteral("x"), 22, keyA, QStringLiteral("a")).result().kind,
              Kind::storeUnreadable);
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}

} // namespace
