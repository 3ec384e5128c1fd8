#pragma once

#include "Common/Utilities/TransferConflictPrompt.h"
#include "Common/Utilities/TransferNote.h"
#include "Domain/Models/TransferSummary.h"

#include <QString>

#include <variant>

// What the transfer sheet shows now: a conflict, a summary or an error note. A new presentation
// has a new `id`, so a sheet keyed by it closes and reopens between two of them.
struct TransferPresentation {
    std::variant<TransferConflictPrompt, TransferSummary, TransferNote> payload;

    // "conflict-", "summary-" or "error-" followed by the payload's upper-case UUID text.
    QString id() const;
};
