#pragma once

#include <QString>

// Generated names ("<stem> copy.<ext>", "<name>.trashinfo") must fit the file system's limit on
// one name (255 bytes). Any thread; pure.
namespace FileNameFit {

// The longest name in bytes one folder entry may have.
constexpr qsizetype kMaximumBytes = 255;

// `stem` + `tail`, with `stem` shortened at a character boundary (never inside a character or a
// combined character) until the whole name takes at most `maximumBytes` bytes in the file
// system's encoding. `tail` is kept whole.
QString fit(const QString& stem, const QString& tail, qsizetype maximumBytes = kMaximumBytes);

} // namespace FileNameFit
