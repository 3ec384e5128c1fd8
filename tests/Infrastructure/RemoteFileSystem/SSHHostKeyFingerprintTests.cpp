#include "Infrastructure/RemoteFileSystem/SSHHostKeyFingerprint.h"

#include <gtest/gtest.h>

namespace {

QByteArray ed25519Blob()
{
    return QByteArray::fromHex(
        "0000000b7373682d6564323535313900000020000102030405060708090a0b0c0d0e0f"
        "101112131415161718191a1b1c1d1e1f");
}

TEST(SSHHostKeyFingerprint, FingerprintIsUnpaddedBase64OfTheBlobDigest)
{
    const auto result = SSHHostKeyFingerprint::compute(ed25519Blob());
    EXPECT_EQ(result.fingerprint,
              QStringLiteral("SHA256:ZkAslGjFiUHdGf/WUL8rQvkib4PTvQatUV0OUQSncCA"));
    EXPECT_EQ(result.algorithm, QStringLiteral("ssh-ed25519"));
    EXPECT_EQ(result.fingerprint.size(), 7 + 43);
}

TEST(SSHHostKeyFingerprint, AlgorithmNameComesFromTheLeadingString)
{
    struct Case {
        QByteArray blob;
        QString expected;
    };
    const Case cases[] = {
        {ed25519Blob(), QStringLiteral("ssh-ed25519")},
        {QByteArray::fromHex("00000007") + "ssh-rsa", QStringLiteral("ssh-rsa")},
        {QByteArray(), QStringLiteral("unknown")},
        {QByteArray::fromHex("000000"), QStringLiteral("unknown")},
        {QByteArray::fromHex("00000000") + "ssh-rsa", QStringLiteral("unknown")},
        {QByteArray::fromHex("00000041") + QByteArray(65, 'a'), QStringLiteral("unknown")},
        {QByteArray::fromHex("00000040") + QByteArray(64, 'a'), QString(64, QLatin1Char('a'))},
        {QByteArray::fromHex("0000000b") + "ssh-ed", QStringLiteral("unknown")},
        {QByteArray::fromHex("00000002ff fe"), QStringLiteral("unknown")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSHHostKeyFingerprint::algorithmName(c.blob), c.expected)
            << c.blob.toHex().constData();
        const QString fingerprint = SSHHostKeyFingerprint::compute(c.blob).fingerprint;
        EXPECT_TRUE(fingerprint.startsWith(QStringLiteral("SHA256:")));
        EXPECT_FALSE(fingerprint.contains(QLatin1Char('=')));
    }
}

} // namespace
