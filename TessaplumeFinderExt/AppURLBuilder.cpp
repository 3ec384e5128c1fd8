#include "AppURLBuilder.h"

namespace AppURLBuilder {

QByteArray percentEncoded(const QString& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            encoded.append(char(c));
        } else {
            encoded.append('%');
            encoded.append(hex[c >> 4]);
            encoded.append(hex[c & 0xF]);
        }
    }
    return encoded;
}

std::optional<QByteArray> url(Action action, const QStringList& paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    QByteArray result = action == Action::open ? QByteArrayLiteral("tessaplume://open")
                                               : QByteArrayLiteral("tessaplume://bookmark/add");
    char separator = '?';
    for (const QString& path : paths) {
        result.append(separator);
        result.append("paths=");
        result.append(percentEncoded(path));
        separator = '&';
    }
    return result;
}

} // namespace AppURLBuilder
