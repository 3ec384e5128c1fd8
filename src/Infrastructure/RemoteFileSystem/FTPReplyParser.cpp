#include "Infrastructure/RemoteFileSystem/FTPReplyParser.h"

#include "Domain/Support/FileNameBytes.h"

namespace {

// A reply may quote a path ("257 \"/home/caf\xE9\" is the current directory"): its bytes are
// kept, as a listing's names are.
QString decodeLine(QByteArrayView bytes)
{
    return FileNameBytes::toText(bytes);
}

struct ReplyLine {
    int code = 0;
    QChar separator;
    QString text;
};

std::optional<ReplyLine> readReplyLine(const QString& line)
{
    if (line.size() < 4)
        return std::nullopt;
    bool ok = false;
    const int code = QStringView(line).first(3).toInt(&ok, 10);
    if (!ok || line.front().isSpace() || line[2].isSpace())
        return std::nullopt;
    return ReplyLine{code, line[3], line.sliced(4)};
}

} // namespace

namespace FTPReplyParser {

std::optional<FTPReply> parseOne(const QByteArray& bytes)
{
    std::optional<int> openCode;
    qsizetype lineStart = 0;
    while (lineStart < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', lineStart);
        if (lf < 0)
            return std::nullopt;
        qsizetype lineEnd = lf;
        if (lineEnd > lineStart && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        const QString line =
            decodeLine(QByteArrayView(bytes).sliced(lineStart, lineEnd - lineStart));
        lineStart = lf + 1;

        const auto reply = readReplyLine(line);
        if (!reply)
            continue;
        if (!openCode) {
            if (reply->separator == u' ')
                return FTPReply{reply->code, reply->text, lf + 1};
            if (reply->separator == u'-')
                openCode = reply->code;
        } else if (reply->code == *openCode && reply->separator == u' ') {
            return FTPReply{reply->code, reply->text, lf + 1};
        }
    }
    return std::nullopt;
}

} // namespace FTPReplyParser
