#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One complete reply of an FTP control connection.
struct FTPReply {
    int code = 0;
    // The text of the reply's last line after the code and its separator.
    QString message;
    // Bytes from the start of the buffer that belong to this reply (and any stray lines before it).
    qsizetype consumed = 0;

    bool operator==(const FTPReply&) const = default;
};

// Finds replies in the bytes received on a control connection. Pure; any thread.
namespace FTPReplyParser {

// The first complete reply at the start of `bytes`, single-line or multi-line ("220-..." up to
// "220 ..."), or none while its last line has not fully arrived. Lines end with LF, an optional
// CR before it is dropped; a line that is not valid UTF-8 is read as ISO Latin-1. Lines that are
// not reply lines are skipped. O(n) in the buffered bytes.
std::optional<FTPReply> parseOne(const QByteArray& bytes);

} // namespace FTPReplyParser
