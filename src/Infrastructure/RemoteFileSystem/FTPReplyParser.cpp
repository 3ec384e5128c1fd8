#include "Infrastructure/RemoteFileSystem/FTPReplyParser.h"

#include "Domain/Support/FileNameBytes.h"

#include <optional>

namespace {

// A reply may quote a path ("257 \"/home/caf\xE9\" is the current directory"): its bytes are
// kept, as a listing's names are.
QString decodeLine(QByteArrayView bytes)
{
    return FileNameBytes::toText(bytes);
}

struct ReplyLine {
    int code = 0;
    // ' ' or '-'; a bare code counts as ' '.
    char separator = ' ';
    QString text;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<ReplyLine> readReplyLine(QByteArrayView line)
{
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return std::nullopt;
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (line.size() == 3)
        return ReplyLine{code, ' ', {}};
    if (line[3] != ' ' && line[3] != '-')
        return std::nullopt;
    return ReplyLine{code, line[3], decodeLine(line.sliced(4))};
}

} // namespace

namespace FTPReplyParser {

Scan parseOne(const QByteArray& bytes)
{
    std::optional<int> openCode;
    qsizetype lineStart = 0;
    while (lineStart < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', lineStart);
        if (lf < 0)
            return std::monostate{};
        qsizetype lineEnd = lf;
        if (lineEnd > lineStart && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        const QByteArrayView line = QByteArrayView(bytes).sliced(lineStart, lineEnd - lineStart);
        lineStart = lf + 1;

        const auto reply = readReplyLine(line);
        if (!openCode) {
            // An empty line carries nothing that could be lost.
            if (line.isEmpty())
                continue;
            if (!reply)
                return Unreadable{decodeLine(line)};
            if (reply->separator == ' ')
                return FTPReply{reply->code, reply->text, lf + 1};
            openCode = reply->code;
        } else if (reply && reply->code == *openCode && reply->separator == ' ') {
            return FTPReply{reply->code, reply->text, lf + 1};
        }
    }
    return std::monostate{};
}

} // namespace FTPReplyParser
