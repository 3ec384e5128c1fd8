/*
 * Tallies a batch's outcomes once at construction and then picks a localized note from the counts
 * and the skip reasons.
 */
#include "Features/ImageConversion/ViewModels/ImageConvertOutcomeSummary.h"

#include "Domain/Support/Localization.h"

#include <QSet>

ImageConvertOutcomeSummary::ImageConvertOutcomeSummary(const QList<ConversionOutcome>& outcomes)
    : m_outcomes(outcomes)
{
    for (const ConversionOutcome& outcome : outcomes) {
        // An outcome that isn't converted is taken to be a skipped one, so asSkipped() is
        // dereferenced unchecked.
        if (outcome.isConverted())
            ++m_successCount;
        else if (outcome.asSkipped()->reason == ConversionOutcome::SkipReason::cancelled)
            ++m_cancelledCount;
    }
}

QString ImageConvertOutcomeSummary::allFailedMessage() const
{
    using SkipReason = ConversionOutcome::SkipReason;
    // A set folds equal reasons: three unwritable files leave one element and get their own note,
    // while a mix, or an empty batch, falls through to the general one.
    QSet<SkipReason> reasons;
    for (const ConversionOutcome& outcome : m_outcomes) {
        if (const ConversionOutcome::Skipped* skipped = outcome.asSkipped())
            reasons.insert(skipped->reason);
    }
    if (reasons == QSet<SkipReason>{SkipReason::encodeUnsupported})
        return L10n::text("image_convert.error.encode_unsupported");
    if (reasons == QSet<SkipReason>{SkipReason::notWritable})
        return L10n::text("image_convert.error.not_writable");
    return L10n::text("image_convert.error.all_failed");
}

QString ImageConvertOutcomeSummary::partialMessage() const
{
    // One cancelled file is enough for this note, even if others were skipped for another reason.
    if (m_cancelledCount > 0)
        return L10n::format(QStringLiteral("image_convert.result.cancelled %lld"),
                            {QString::number(m_successCount)});
    // With 7 of 10 converted the note gets 7 and 3.
    return L10n::format(
        QStringLiteral("image_convert.result.partial %lld %lld"),
        {QString::number(m_successCount), QString::number(m_outcomes.size() - m_successCount)});
}
