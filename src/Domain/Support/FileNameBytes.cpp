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

// Whether every byte belongs to a valid UTF-8 sequence, carried code points included.
bool isValidUtf8(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const std::optional<Utf8Sequence> sequence = utf8SequenceAt(bytes, at);
        if (!sequence)
            return false;
        at += sequence->length;
    }
    return true;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether what is shown from `at` on starts like an escape: a backslash, a byte shown escaped,
// or "x" and two hex digits, which a backslash before it would turn into one.
bool showsEscapeLikeAt(QByteArrayView bytes, qsizetype at)
{
    if (at >= bytes.size())
        return false;
    if (bytes[at] == '\\' || !utf8SequenceAt(bytes, at))
        return true;
    return (bytes[at] == 'x' || bytes[at] == 'X') && at + 2 < bytes.size()
           && isHexDigit(bytes[at + 1]) && isHexDigit(bytes[at + 2]);
}

// A name as shown, cut into pieces that each stand for their own bytes: one character, one
// escaped byte or one backslash. `bounds[i]` is where piece i starts in the shown text and in
// the bytes; the last one is the end of both.
struct ShownPieces {
    struct Bound {
        qsizetype shown = 0;
        qsizetype bytes = 0;
    };
    QString shown;
    QList<Bound> bounds;

    qsizetype pieces() const { return bounds.size() - 1; }
};

// The shown name; its pieces' bounds only when `withBounds` (an edit needs them, a paint not).
ShownPieces shownPieces(QByteArrayView bytes, bool withBounds)
{
    ShownPieces result;
    result.shown.reserve(bytes.size() + 8);
    if (withBounds) {
        result.bounds.reserve(bytes.size() + 1);
        result.bounds.append(ShownPieces::Bound{});
    }
    for (qsizetype at = 0; at < bytes.size();) {
        const std::optional<Utf8Sequence> sequence = utf8SequenceAt(bytes, at);
        if (!sequence) {
            result.shown.append(QStringLiteral("\\x"));
            const auto byte = static_cast<unsigned char>(bytes[at]);
            result.shown.append(QString::number(byte, 16).toUpper());
            ++at;
        } else if (bytes[at] == '\\') {
            result.shown.append(showsEscapeLikeAt(bytes, at + 1) ? QStringLiteral("\\\\")
                                                                 : QStringLiteral("\\"));
            ++at;
        } else {
            const char32_t codePoint = sequence->codePoint;
            result.shown.append(QString::fromUcs4(&codePoint, 1));
            at += sequence->length;
        }
        if (withBounds)
            result.bounds.append(ShownPieces::Bound{result.shown.size(), at});
    }
    return result;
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

bool isText(QStringView text)
{
    return !carriesBytes(text) || isValidUtf8(fromText(text));
}

QString displayed(const QString& name)
{
    if (!carriesBytes(name) && !name.contains(u'\\'))
        return name;
    return shownPieces(fromText(name), false).shown;
}

QString displayedName(const QUrl& url)
{
    return displayed(url.adjusted(QUrl::StripTrailingSlash).fileName());
}

QString typed(const QString& text)
{
    return carriesBytes(text) ? toText(text.toUtf8()) : text;
}

QString edited(const QString& name, const QString& shown)
{
    const QByteArray bytes = fromText(name);
    const ShownPieces original = shownPieces(bytes, true);
    const QString& before = original.shown;
    if (shown == before)
        return name;
    // The longest unchanged start, cut back to whole pieces, then the longest unchanged end
    // of what is left, cut back the same way.
    const qsizetype limit = std::min(before.size(), shown.size());
    qsizetype head = 0;
    while (head < limit && before[head] == shown[head])
        ++head;
    const qsizetype pieces = original.pieces();
    qsizetype first = 0; // the first piece not kept at the start
    while (first < pieces && original.bounds[first + 1].shown <= head)
        ++first;
    const qsizetype kept = original.bounds[first].shown;
    qsizetype tail = 0;
    while (tail < limit - kept
           && before[before.size() - 1 - tail] == shown[shown.size() - 1 - tail])
        ++tail;
    qsizetype last = pieces; // the first piece kept at the end
    while (last > first && before.size() - original.bounds[last - 1].shown <= tail)
        --last;
    const ShownPieces::Bound typedFrom = original.bounds[first];
    const ShownPieces::Bound keptFrom = original.bounds[last];
    const qsizetype typedEnd = shown.size() - (before.size() - keptFrom.shown);
    return toText(bytes.left(typedFrom.bytes)
                  + shown.sliced(typedFrom.shown, typedEnd - typedFrom.shown).toUtf8()
                  + bytes.sliced(keptFrom.bytes));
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
    const QString path =
        toText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    return path == url.toLocalFile() ? url : QUrl::fromLocalFile(path);
}

QString fromQtPath(const QString& path)
{
    return toText(path.toUtf8());
}

QUrl fromQtUrl(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url;
    const QString path = url.toLocalFile();
    const QString text = fromQtPath(path);
    return text == path ? url : QUrl::fromLocalFile(text);
}

QString toQtPath(const QString& path)
{
    return QString::fromUtf8(fromText(path));
}

} // namespace FileNameBytes
