#pragma once

#include <QString>

// Every size the app shows, in one unit system: decimal units as the locale writes them
// ("950 bytes", "12 kB", "1.2 MB", "1.23 GB"). Any thread.
namespace DataSizeText {

QString format(qint64 bytes);

} // namespace DataSizeText
