#include "Common/Utilities/UnambiguousText.h"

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

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
qsizetype validSequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    qsizetype length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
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
        const qsizetype length = validSequenceAt(bytes, at);
        if (length == 0) {
            out += escapedByte(static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        appendText(out, QString::fromUtf8(bytes.constData() + at, length));
        at += length;
    }
    return out;
}

} // namespace UnambiguousText
