#pragma once

#include <QSize>
#include <QString>

#include <optional>

// The job-count badge of the queue button: shown only while the queue holds jobs, at least 14
// points square, widening with its text while its circle keeps the frame's smaller side. Pure.
namespace TransferQueueBadgeLayout {

// The count as text, or nothing for an idle queue.
std::optional<QString> text(qsizetype jobCount);

// The frame around text of `textSize`: 3 points either side, at least 14 × 14.
QSize frame(QSize textSize);

// The circle's diameter in `frame`.
int circleDiameter(QSize frame);

} // namespace TransferQueueBadgeLayout
