#pragma once

#include "Domain/Models/ConversionOutcome.h"

#include <QList>
#include <QString>

// What a finished conversion batch tells the user: how many files were written, and the note for
// a batch in which nothing, or not everything, was converted. A plain value; any thread.
struct ImageConvertOutcomeSummary {
    explicit ImageConvertOutcomeSummary(const QList<ConversionOutcome>& outcomes);

    // The number of converted files.
    qsizetype successCount() const { return m_successCount; }
    // "None of the %lld images could be converted."
    QString allFailedMessage() const;
    // "%lld of %lld images were converted; the others were skipped."
    QString partialMessage() const;

private:
    qsizetype m_successCount = 0;
    qsizetype m_total = 0;
};
