#pragma once

#include <QByteArray>
#include <QList>

#include <limits>
#include <optional>

// What `descriptor` holds from its current offset to its end, at most `limit` bytes, read on
// after interrupted reads; nothing when a read fails (errno says why). Blocking; any thread.
std::optional<QByteArray>
descriptorContents(int descriptor, qsizetype limit = std::numeric_limits<qsizetype>::max());

// The non-empty lines of `contents`, each without a carriage return before its line feed: the
// ".hidden" list of a folder as other Linux file managers read it, bytes as stored.
QList<QByteArray> nonEmptyLines(const QByteArray& contents);
