#include "Infrastructure/RemoteFileSystem/SSHHostKeyFingerprint.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QtEndian>

namespace SSHHostKeyFingerprint {

Result compute(const QByteArray& wireFormat)
{
    const QByteArray digest = QCryptographicHash::hash(wireFormat, QCryptographicHash::Sha256);
    const QByteArray base64 = digest.toBase64(QByteArray::OmitTrailingEquals);
    return {QStringLiteral("SHA256:") + QString::fromLatin1(base64), algorithmName(wireFormat)};
}

QString algorithmName(const QByteArray& wireFormat)
{
    const QString unknown = QStringLiteral("unknown");
    if (wireFormat.size() < 4)
        return unknown;
    const quint32 length = qFromBigEndian<quint32>(wireFormat.constData());
    if (length < 1 || length > 64 || quint64(wireFormat.size()) < quint64(length) + 4)
        return unknown;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder.decode(wireFormat.mid(4, qsizetype(length)));
    return decoder.hasError() ? unknown : name;
}

} // namespace SSHHostKeyFingerprint
