/*
 * Takes the host address and port out of the parenthesised number list of a PASV reply, and tells
 * from the first two octets whether a dotted address lies in a private, loopback, link-local or
 * zero range.
 */
#include "Infrastructure/RemoteFileSystem/FTPPassiveAddress.h"

#include "Domain/Models/RemoteFileSystemError.h"

#include <QList>

FTPPassiveAddress FTPPassiveAddress::parse(const QString& message)
{
    const qsizetype open = message.indexOf(u'(');
    const qsizetype close = open < 0 ? -1 : message.indexOf(u')', open + 1);
    if (close < 0)
        throw RemoteFileSystemError::other(QStringLiteral("PASV parse: ") + message);

    QList<qint64> numbers;
    const QStringView inner = QStringView(message).sliced(open + 1, close - open - 1);
    // Empty pieces vanish here, so "1,,2" yields two numbers; the count check below catches a list
    // that ends up with more or fewer than six.
    for (QStringView piece : inner.split(u',', Qt::SkipEmptyParts)) {
        while (!piece.isEmpty() && (piece.front() == u' ' || piece.front() == u'\t'))
            piece = piece.sliced(1);
        while (!piece.isEmpty() && (piece.back() == u' ' || piece.back() == u'\t'))
            piece.chop(1);
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok, 10);
        // A piece that still starts with other white space after the trim, such as a line break,
        // is dropped even where toLongLong would accept it.
        if (ok && !piece.isEmpty() && !piece.front().isSpace())
            numbers.append(value);
    }
    if (numbers.size() != 6)
        throw RemoteFileSystemError::other(QStringLiteral("PASV fields: ") + message);
    const auto inByteRange = [](qint64 n) { return n >= 0 && n <= 255; };
    if (!std::all_of(numbers.begin(), numbers.begin() + 4, inByteRange))
        throw RemoteFileSystemError::other(QStringLiteral("PASV IP octet out of range: ")
                                           + message);
    if (!inByteRange(numbers[4]) || !inByteRange(numbers[5]))
        throw RemoteFileSystemError::other(QStringLiteral("PASV port byte out of range: ")
                                           + message);
    FTPPassiveAddress address;
    address.ip = QStringLiteral("%1.%2.%3.%4")
                     .arg(numbers[0])
                     .arg(numbers[1])
                     .arg(numbers[2])
                     .arg(numbers[3]);
    // High byte first: 19 and 137 give 19 * 256 + 137 = 5001. With both at most 255, the result
    // fits quint16.
    address.port = quint16(numbers[4] * 256 + numbers[5]);
    return address;
}

bool FTPPassiveAddress::isPrivateOrUnspecified(const QString& ip)
{
    QList<qint64> numbers;
    for (QStringView piece : QStringView(ip).split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok, 10);
        if (ok)
            numbers.append(value);
    }
    // A host name or an IPv6 address does not give four numbers and so counts as not private.
    if (numbers.size() != 4)
        return false;
    const qint64 a = numbers[0];
    const qint64 b = numbers[1];
    return a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) || (a == 192 && b == 168)
           || (a == 172 && b >= 16 && b <= 31);
}
