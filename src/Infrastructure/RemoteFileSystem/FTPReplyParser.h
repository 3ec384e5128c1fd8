#pragma once

#include "Infrastructure/RemoteFileSystem/FTPReply.h"

#include <QByteArray>

#include <optional>

// Finds replies in the bytes received on a control connection. Pure; any thread.
namespace FTPReplyParser {

// The first complete reply at the start of `bytes`, single-line or multi-line ("220-..." up to
// "220 ..."), or none while its last line has not fully arrived. Lines end with LF, an optional
// CR before it is dropped; the text is that of FileNameBytes, so a path a reply quotes keeps bytes
// that are not valid UTF-8. Lines that are not reply lines are skipped. O(n) in the buffered bytes.
std::optional<FTPReply> parseOne(const QByteArray& bytes);

} // namespace FTPReplyParser
