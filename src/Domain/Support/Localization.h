#pragma once

#include <QString>
#include <QStringList>

// User-visible texts are looked up by dotted keys ("filelist.menu.copy") in the text table the
// app loads at start; a key without a text stands for itself. Any thread.
namespace L10n {

// Replaces the text table with the flat JSON object in `filePath` (key → text). Returns false,
// keeping the current table, when the file cannot be read or is not such an object.
bool loadTable(const QString& filePath);

// Replaces the text table with the union of every "*.json" table in `folderPath`, read in name
// order. Returns false, keeping the current table, when any of them cannot be read.
bool loadTables(const QString& folderPath);

// The text for `key`, or `key` itself.
QString text(const char* key);
QString text(const QString& key);

// The text for `key` with its placeholders ("%@", "%lld", "%ld", "%d") filled by `arguments` in
// order. Placeholders without an argument stay as they are; surplus arguments are dropped. A text
// of two forms, "singular|plural", takes the singular when its first number is 1.
QString format(const QString& key, const QStringList& arguments);

// A count as the texts show it, in the user's locale with its digit grouping ("100,000 items").
QString count(qint64 number);

// Fills the placeholders of an already looked-up `text`, as `format` does.
QString fillPlaceholders(const QString& text, const QStringList& arguments);

} // namespace L10n
