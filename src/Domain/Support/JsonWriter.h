#pragma once

#include <QByteArray>
#include <QJsonValue>

// Writes JSON text in the exact form our files use, which QJsonDocument cannot give:
// - keys of every object sorted (by UTF-16 code units, so "Z" sorts before "a");
// - pretty form: "key" : value, one member or element per line, two spaces per level, no
//   newline at the end; empty containers as [] and {};
// - compact form: no white space at all;
// - strings escape '"', '\', '/' (as "\/") and control characters; other text is UTF-8 as is;
// - integers as integers, doubles in the shortest text that reads back to the same double
//   (64.0 is written 64).
// A non-finite number throws JsonEncodingError. Pure; any thread.
namespace JsonWriter {

enum class Format { pretty, compact };

QByteArray write(const QJsonValue& value, Format format);

} // namespace JsonWriter
