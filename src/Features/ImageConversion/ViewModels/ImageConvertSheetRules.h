#pragma once

#include "Domain/Models/ImageSourceInfo.h"

#include <QString>

#include <optional>

// The conversion sheet's small rules, as pure functions. Any thread.
namespace ImageConvertSheetRules {

// The quality as a whole percentage, halves away from zero (0.805 gives 81).
int qualityPercent(double quality);

// The quality a typed percentage stands for, kept within 0.1 and 1.0.
double qualityFromPercent(qint64 percent);

// The maximum dimension the resize field's text gives: a decimal integer of at least 1 (an
// optional sign, digits only, within 64 bits) once blanks and tabs around it are dropped;
// nothing otherwise, and nothing while resizing is off.
std::optional<qint64> maxDimension(bool resizeEnabled, const QString& text);

// The estimate as a whole percentage of the source's size ("45%"), or "—" without a source size.
QString percentString(qint64 size, const std::optional<ImageSourceInfo>& sourceInfo);

// A byte count as the sheet shows sizes ("450 kB").
QString byteCountText(qint64 bytes);

// The convert button's label for a number of files.
QString convertLabel(qsizetype urlCount);

// The kind row's value: the content type's description, else the path's extension upper-cased.
QString kindText(const ImageSourceInfo& info);

} // namespace ImageConvertSheetRules
