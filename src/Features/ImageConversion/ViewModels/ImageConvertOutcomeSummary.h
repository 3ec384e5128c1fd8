#pragma once

#include "Domain/Models/ConversionOutcome.h"

#include <QList>
#include <QString>

// What a finished conversion batch tells the user: how many files were written or cancelled, and
// the note for a batch in which nothing, or not everything, was converted. A plain value; any
// thread.
struct ImageConvertOutcomeSummary {
    explicit ImageConvertOutcomeSummary(const QList<ConversionOutcome>& outcomes);

    // The number of converted files.
    qsizetype successCount() const { return m_successCount; }
    // The number of files skipped because the batch was cancelled.
    qsizetype cancelledCount() const { return m_cancelledCount; }
    // For a batch without a converted file: the note for the one reason every file was skipped
    // for (unsupported encoder, unwritable folder), else the general one.
    QString allFailedMessage() const;
    // For a batch that converted some files: how many were converted, and how many were not or
    // that the rest was cancelled.
    QString partialMessage() const;

private:
    QList<ConversionOutcome> m_outcomes;
    qsizetype m_successCount = 0;
    qsizetype m_cancelledCount = 0;
};
