#include "Features/Transfers/ViewModels/TransferRowState.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Support/Localization.h"

#include <algorithm>
#include <cmath>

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
    if (state.showsWaiting) {
        state.bar = Bar::empty;
    } else if (progress.isPreparing()) {
        state.bar = Bar::indeterminate;
        state.showsPreparingNote = true;
    } else {
        state.bar = Bar::fraction;
        state.barValue = std::clamp(progress.fraction(), 0.0, 1.0);
        state.showsFileLine = true;
        state.fileName = progress.currentFileName().value_or(QString());
        state.counts = countsText(progress.completed(), progress.total());
        state.percent = percentText(progress.fraction());
    }
    return state;
}

QString TransferRowState::percentText(double fraction)
{
    const long long percent = std::llround(fraction * 100);
    return L10n::format(QStringLiteral("%lld%"), {QString::number(percent)});
}

QString TransferRowState::countsText(qint64 completed, qint64 total)
{
    return L10n::format(QStringLiteral("%lld / %lld"),
                        {QString::number(completed), QString::number(total)});
}
