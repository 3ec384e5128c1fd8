#pragma once

#include <QCollator>

// Natural name order: the user's language, case-insensitive, digit runs by their value
// ("file2" before "file10"). The C locale has no collation rules, so English stands in for it.
// A collator is reentrant, not thread-safe: make one per thread or per sort.
QCollator makeStandardNameCollator();
