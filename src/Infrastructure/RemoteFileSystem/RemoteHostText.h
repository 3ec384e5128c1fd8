#pragma once

#include <QString>

// Host and user names as a saved connection holds them may carry pasted blanks, line breaks or
// control characters at either end; the SSH client and the host-key store use them trimmed.
namespace RemoteHostText {

// `text` without white space, line breaks and control characters at both ends. Pure.
QString trimmed(const QString& text);

} // namespace RemoteHostText
