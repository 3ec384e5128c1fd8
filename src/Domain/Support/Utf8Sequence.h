#pragma once

#include <QByteArrayView>

#include <optional>

// One well-formed UTF-8 sequence: its length in bytes and the code point it encodes.
struct Utf8Sequence {
    qsizetype length = 0;
    char32_t codePoint = 0;
};

// The well-formed UTF-8 sequence that starts at `at` in `bytes`, or nothing when the byte there
// starts none: a stray continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF
// or a sequence cut short by the end.
std::optional<Utf8Sequence> utf8SequenceAt(QByteArrayView bytes, qsizetype at);
