#pragma once

#include <QStringList>

// The first lines of a text file as the text preview shows them. Plain value, any thread.
struct TextHeadPreview {
    // In file order, without their line breaks; a cut line ends with "…".
    QStringList lines;
    // Something was left out: bytes past the limit, the end of a cut line, or lines past the limit.
    bool isTruncated = false;

    friend bool operator==(const TextHeadPreview&, const TextHeadPreview&) = default;
};
