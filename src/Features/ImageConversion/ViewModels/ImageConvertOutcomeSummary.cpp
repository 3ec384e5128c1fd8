#include "Features/ImageConversion/ViewModels/ImageConvertOutcomeSummary.h"

#include "Domain/Support/Localization.h"

ImageConvertOutcomeSummary::ImageConvertOutcomeSummary(const QList<ConversionOutcome>& outcomes)
    : m_total(outcomes.size())
{
    for (const ConversionOutcome& outcome : outcomes) {
        if (outcome.isConverted())
            ++m_successCount;
    }
}

QString ImageConvertOutcomeSummary::allFailedMessage() const
{
    return L10n::format(QStringLiteral("image_convert.summary.all_failed %lld"),
                        {QString::number(m_total)});
}

QString ImageConvertOutcomeSummary::partialMessage() const
{
    return L10n::format(QStringLiteral("image_convert.summary.partial %lld %lld"),
                        {QString::number(m_successCount), QString::number(m_total)});
}
