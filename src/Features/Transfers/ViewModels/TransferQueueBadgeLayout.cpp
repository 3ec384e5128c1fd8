/*
 * Turns a job count into badge text and sizes the badge around it.
 */
#include "Features/Transfers/ViewModels/TransferQueueBadgeLayout.h"

#include "Domain/Support/Localization.h"

#include <algorithm>

namespace TransferQueueBadgeLayout {

std::optional<QString> text(qsizetype jobCount)
{
    if (jobCount <= 0)
        return std::nullopt;
    return L10n::format(QStringLiteral("%lld"), {QString::number(jobCount)});
}

QSize frame(QSize textSize)
{
    // Text of 20 × 16 gives a frame of 26 × 16 and so a circle of 16.
    return {std::max(14, textSize.width() + 6), std::max(14, textSize.height())};
}

int circleDiameter(QSize frame)
{
    return std::min(frame.width(), frame.height());
}

} // namespace TransferQueueBadgeLayout
