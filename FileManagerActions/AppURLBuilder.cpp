#include "AppURLBuilder.h"

namespace AppURLBuilder {

namespace {

QByteArray prefix(Action action)
{
    return action == Action::open ? QByteArrayLiteral("tessaplume://open")
                                  : QByteArrayLiteral("tessaplume://bookmark/add");
}

} // namespace

QByteArray percentEncoded(const QByteArray& bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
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

std::optional<QByteArray> url(Action action, const QList<QByteArray>& paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    QByteArray result = prefix(action);
    char separator = '?';
    for (const QByteArray& path : paths) {
        result.append(separator);
        result.append("paths=");
        result.append(percentEncoded(path));
        separator = '&';
    }
    return result;
}

QByteArray listURL(Action action, const QByteArray& listName)
{
    return prefix(action) + "?list=" + percentEncoded(listName);
}

} // namespace AppURLBuilder
