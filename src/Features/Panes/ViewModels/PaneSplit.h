#pragma once

// The arithmetic every split layout shares.
namespace PaneSplit {

// Snaps a dragged ratio to 1/3, 1/2 or 2/3 (tested in that order) when its position lies within
// `threshold` points of that fraction of `total`; otherwise, or when `total` is not positive,
// returns it unchanged.
double snappedRatio(double ratio, double total, double threshold);

// min(max(ratio, lo), hi).
double clampRatio(double ratio, double lo, double hi);

// A length in whole points, halves away from zero.
double wholePoints(double value);

} // namespace PaneSplit
