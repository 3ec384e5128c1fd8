#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Plain text chunks (tEXt) written into a PNG: readers such as GLib look some keys up only
// there, among them the thumbnail standard's "Thumb::URI", which Qt's writer stores compressed
// (zTXt) once the text is longer than 40 characters. Pure; any thread; O(n) in the PNG's size.
namespace PngTextChunks {

struct Entry {
    // 1 to 79 bytes of ISO Latin-1 without NUL, as a tEXt chunk's key is.
    QByteArray key;
    // ISO Latin-1 without NUL.
    QByteArray text;
};

// `png` with a tEXt chunk for each entry right after its header chunk, in place of any text
// chunk (tEXt, zTXt, iTXt) it held under the same key; every other chunk as it was. None when
// `png` is no whole PNG, or an entry does not fit a tEXt chunk.
std::optional<QByteArray> withText(const QByteArray& png, const QList<Entry>& entries);

} // namespace PngTextChunks
