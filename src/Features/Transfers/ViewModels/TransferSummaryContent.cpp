/*
 * Turns a finished run's outcome into the sheet's texts and rows. The cancelled flag and the
 * failed list together choose the title, and the outcome's lists then give the counts, the note,
 * the failure rows and the retry offer.
 */
#include "Features/Transfers/ViewModels/TransferSummaryContent.h"

#include "Domain/Models/TransferSummary.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

namespace {

QString counted(const char* key, qsizetype count)
{
    return L10n::format(QString::fromLatin1(key), {L10n::count(count)});
}

} // namespace

TransferSummaryContent TransferSummaryContent::of(const TransferSummary& summary)
{
    const FileTransferOutcome& outcome = summary.outcome;
    TransferSummaryContent content;
    // A run the user cancelled, with nothing gone wrong, is no run "with issues", and "0 done"
    // would only repeat that it was stopped.
    const bool userCancelled = outcome.cancelled && outcome.failed.isEmpty();
    // Nor is one in which the user chose to skip what was there already.
    const bool userSkipped = !outcome.cancelled && outcome.failed.isEmpty();
    // Any failure leads to the general title, even in a cancelled run.
    content.title = L10n::text(userCancelled ? "transfer.summary.title.cancelled"
                               : userSkipped ? "transfer.summary.title.skipped"
                                             : "transfer.summary.title");
    // A cancelled run that also has failures still gets this label, even with a count of 0.
    if (!userCancelled || !outcome.succeeded.isEmpty())
        content.counts << CountLabel{
            counted("transfer.summary.succeeded %lld", outcome.succeeded.size()),
            QStringLiteral("checkmark.circle.fill"), Tint::green};
    if (!outcome.skipped.isEmpty())
        content.counts << CountLabel{
            counted("transfer.summary.skipped %lld", outcome.skipped.size()),
            QStringLiteral("arrow.uturn.forward.circle.fill"), Tint::secondary};
    if (!outcome.failed.isEmpty())
        content.counts << CountLabel{counted("transfer.summary.failed %lld", outcome.failed.size()),
                                     QStringLiteral("exclamationmark.triangle.fill"), Tint::orange};
    // With three items left the note carries the number 3; with none left it is the plain text
    // without a number.
    if (outcome.cancelled)
        content.cancellationNote =
            outcome.remaining.isEmpty()
                ? L10n::text("transfer.summary.cancelled")
                : counted("transfer.summary.cancelled_remaining %lld", outcome.remaining.size());
    for (const FileTransferOutcome::FailedItem& item : outcome.failed)
        content.failures << FailureRow{item.source, FileNameBytes::displayedName(item.source),
                                       item.message};
    // A cancelled run with no failures still offers a retry when items remain.
    content.offersRetry = !outcome.failedSources().isEmpty() || !outcome.remaining.isEmpty();
    return content;
}
