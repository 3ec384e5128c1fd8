#pragma once

#include "Infrastructure/RemoteFileSystem/FTPReply.h"

#include <QByteArray>
#include <QString>

#include <variant>

// Finds replies in the text received on a control connection. Pure; any thread.
namespace FTPReplyParser {

// A line where a reply should begin that begins none ("junk", "\xFF\xFC.550 ..."): no later byte
// can make it one.
struct Unreadable {
    // The line as the server sent it, without its line end.
    QString line;

    bool operator==(const Unreadable&) const = default;
};

// What the start of the text holds: nothing complete yet (std::monostate), a reply, or a line that
// is none.
using Scan = std::variant<std::monostate, FTPReply, Unreadable>;

// The first complete reply at the start of `bytes`, single-line ("200 ok", or a bare "200") or
// multi-line ("220-..." up to "220 ..."), whose lines in between may hold any text; empty lines
// before it are passed over. Lines end with LF, an optional CR before it is dropped; the text is
// that of FileNameBytes, so a path a reply quotes keeps bytes that are not valid UTF-8. O(n) in
// the buffered bytes.
Scan parseOne(const QByteArray& bytes);

} // namespace FTPReplyParser
