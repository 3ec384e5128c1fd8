#include "Infrastructure/Platform/DescriptorContents.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

std::optional<QByteArray> descriptorContents(int descriptor, qsizetype limit)
{
    QByteArray contents;
    char buffer[1 << 14];
    while (contents.size() < limit) {
        const auto wanted = size_t(std::min<qsizetype>(sizeof buffer, limit - contents.size()));
        const ssize_t count = ::read(descriptor, buffer, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        contents.append(buffer, count);
    }
    return contents;
}

QList<QByteArray> nonEmptyLines(const QByteArray& contents)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : contents.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (!text.isEmpty())
            lines.append(text);
    }
    return lines;
}
