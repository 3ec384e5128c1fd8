#include "Domain/Support/FileNameBytes.h"

#include "Domain/Support/Utf8Sequence.h"

namespace {

constexpr char16_t carriedFirst = 0xEF80;
constexpr char16_t carriedLast = 0xEFFF;

bool isCarried(QChar c)
{
    return c.unicode() >= carriedFirst && c.unicode() <= carriedLast;
}

QChar carried(unsigned char byte)
{
    return QChar(char16_t(0xEF00 + byte));
}

// The length of the valid UTF-8 sequence at `at` that the text form keeps as decoded text, or 0
// when the byte there is carried on its own: it starts no valid sequence, or one that encodes a
// code point of the carried range.
qsizetype decodedSequenceAt(QByteArrayView bytes, qsizetype at)
{
    const std::optional<Utf8Sequence> sequence = utf8SequenceAt(bytes, at);
    if (!sequence || (sequence->codePoint >= carriedFirst && sequence->codePoint <= carriedLast))
        return 0;
    return sequence->length;
}

// Whether every byte decodes as text: no byte needs carrying.
bool isPlainText(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const qsizetype length = decodedSequenceAt(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace

namespace FileNameBytes {

QString toText(QByteArrayView bytes)
{
    if (isPlainText(bytes))
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = decodedSequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text.append(QString::fromUtf8(bytes.sliced(runStart, at - runStart)));
        text.append(carried(static_cast<unsigned char>(bytes[at])));
        ++at;
        runStart = at;
    }
    text.append(QString::fromUtf8(bytes.sliced(runStart)));
    return text;
}

QByteArray fromText(QStringView text)
{
    if (!carriesBytes(text))
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!isCarried(text[at]))
            continue;
        bytes.append(text.sliced(runStart, at - runStart).toUtf8());
        bytes.append(char(text[at].unicode() - 0xEF00));
        runStart = at + 1;
    }
    bytes.append(text.sliced(runStart).toUtf8());
    return bytes;
}

bool carriesBytes(QStringView text)
{
    for (const QChar c : text) {
        if (isCarried(c))
            return true;
    }
    return false;
}

QString displayed(const QString& name)
{
    if (!carriesBytes(name))
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (isCarried(c)) {
            shown.append(QStringLiteral("\\x"));
            shown.append(QString::number(c.unicode() - 0xEF00, 16).toUpper());
        } else if (c == u'\\') {
            shown.append(QStringLiteral("\\\\"));
        } else {
            shown.append(c);
        }
    }
    return shown;
}

QString localPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // QUrl reads a percent-encoded byte that is not UTF-8 as U+FFFD: such a URL came from
    // outside, and its encoded path still holds the bytes.
    if (!path.contains(QChar::ReplacementCharacter) || carriesBytes(path) || !url.host().isEmpty())
        return path;
    return toText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QUrl externalUrl(const QString& path)
{
    if (!carriesBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + fromText(path).toPercentEncoding("/"),
                             QUrl::StrictMode);
}

QUrl externalUrl(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return url;
    const QString path = url.toLocalFile();
    return carriesBytes(path) ? externalUrl(path) : url;
}

QUrl internalUrl(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return url;
    const QString path = url.toLocalFile();
    if (!path.contains(QChar::ReplacementCharacter) || carriesBytes(path))
        return url;
    return QUrl::fromLocalFile(localPath(url));
}

} // namespace FileNameBytes
