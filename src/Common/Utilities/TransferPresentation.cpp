#include "Common/Utilities/TransferPresentation.h"

namespace {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString TransferPresentation::id() const
{
    if (const auto* prompt = std::get_if<TransferConflictPrompt>(&payload))
        return QStringLiteral("conflict-") + uuidText(prompt->id);
    if (const auto* summary = std::get_if<TransferSummary>(&payload))
        return QStringLiteral("summary-") + uuidText(summary->id);
    return QStringLiteral("error-") + uuidText(std::get<TransferNote>(payload).id);
}
