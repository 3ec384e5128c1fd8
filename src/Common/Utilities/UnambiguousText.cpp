#include "Common/Utilities/UnambiguousText.h"

#include "Domain/Support/Utf8Sequence.h"

namespace {

bool needsEscape(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E
           || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
           || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

QString escaped(char32_t c)
{
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\t':
        return QStringLiteral("\\t");
    case '\r':
        return QStringLiteral("\\r");
    default:
        break;
    }
    // "\x" is kept for bytes, so a character from U+0080 on is never mistaken for one.
    const bool ascii = c < 0x80;
    const QString digits =
        QString::number(uint(c), 16).toUpper().rightJustified(ascii ? 2 : 4, QLatin1Char('0'));
    return (ascii ? QStringLiteral("\\x") : QStringLiteral("\\u")) + digits;
}

QString escapedByte(unsigned char byte)
{
    return QStringLiteral("\\x")
           + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

void appendText(QString& out, QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (needsEscape(c))
            out += escaped(c);
        else
            out += QString::fromUcs4(&c, 1);
    }
}


} // namespace

namespace UnambiguousText {

QString fromText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    appendText(out, text);
    return out;
}

QString fromBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const std::optional<Utf8Sequence> sequence = utf8SequenceAt(bytes, at);
        if (!sequence) {
            out += escapedByte(static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        appendText(out, QString::fromUtf8(bytes.constData() + at, sequence->length));
        at += sequence->length;
    }
    return out;
}

} // namespace UnambiguousText
