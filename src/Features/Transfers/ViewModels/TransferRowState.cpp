/*
 * Takes a snapshot of a job and its progress as ready-made texts and flags. The job's state picks
 * one of three bar modes, and only the fraction mode fills in the file line and the byte line. The
 * static helpers turn single numbers into localised text and hold the rounding rules.
 */
#include "Features/Transfers/ViewModels/TransferRowState.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"

#include <algorithm>
#include <cmath>
#include <optional>

TransferRowState TransferRowState::of(const TransferJob& job)
{
    const FileTransferProgress& progress = *job.progress();
    TransferRowState state;
    state.kindLabel = localizedLabel(job.kind());
    state.showsWaiting = job.state() == TransferJob::State::queued;
    state.cancelEnabled = !progress.isCancelled();
    state.cancelTitle =
        L10n::text(progress.isCancelled() ? "transfer.cancelling" : "transfer.cancel");
    state.title = job.title();
    // Waiting is tested first, so a queued job shows an empty bar whatever its progress says.
    if (state.showsWaiting) {
        state.bar = Bar::empty;
    } else if (progress.isPreparing()) {
        state.bar = Bar::indeterminate;
        state.showsPreparingNote = true;
    } else {
        state.bar = Bar::fraction;
        // Only the bar is clamped; the percentage below is made from the raw fraction.
        state.barValue = std::clamp(progress.fraction(), 0.0, 1.0);
        state.showsFileLine = true;
        state.fileName = progress.currentFileName().value_or(QString());
        state.counts = countsText(progress.completed(), progress.total());
        state.percent = percentText(progress.fraction());
        // Without a known byte total the whole line stays empty, pace and time left included.
        if (progress.totalBytes() > 0) {
            QStringList parts{L10n::format(QStringLiteral("transfer.progress.bytes %@ %@"),
                                           {DataSizeText::format(progress.completedBytes()),
                                            DataSizeText::format(progress.totalBytes())})};
            if (progress.bytesPerSecond() > 0)
                parts << L10n::format(
                    QStringLiteral("transfer.progress.rate %@"),
                    {DataSizeText::format(qint64(std::llround(progress.bytesPerSecond())))});
            if (const std::optional<qint64> left = progress.secondsRemaining())
                parts << timeLeftText(*left);
            state.bytesLine = parts.join(L10n::text("transfer.progress.separator"));
        }
    }
    return state;
}

QString TransferRowState::timeLeftText(qint64 seconds)
{
    if (seconds < 60)
        return L10n::format(QStringLiteral("transfer.progress.left.seconds %lld"),
                            {QString::number(seconds)});
    // Rounding up turns 61 seconds into 2 minutes. From 3541 seconds on the result is 60, which
    // falls through to the hours text as 1 h 0 min.
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 60)
        return L10n::format(QStringLiteral("transfer.progress.left.minutes %lld"),
                            {QString::number(minutes)});
    // 7500 seconds are 125 minutes, shown as 2 h 5 min.
    return L10n::format(QStringLiteral("transfer.progress.left.hours %lld %lld"),
                        {QString::number(minutes / 60), QString::number(minutes % 60)});
}

QString TransferRowState::percentText(double fraction)
{
    const long long percent = std::llround(fraction * 100);
    return L10n::format(QStringLiteral("%lld%"), {QString::number(percent)});
}

QString TransferRowState::countsText(qint64 completed, qint64 total)
{
    return L10n::format(QStringLiteral("%lld / %lld"),
                        {L10n::count(completed), L10n::count(total)});
}
