#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

struct TransferSummary;

// What the summary sheet shows for one run that was not clean: the counts, the cancellation
// note, one row per failed item and whether a retry is offered. Pure; texts are looked up when
// the content is made.
struct TransferSummaryContent {
    enum class Tint { green, secondary, orange };

    struct CountLabel {
        QString text;
        // Symbol name ("checkmark.circle.fill").
        QString symbol;
        Tint tint = Tint::secondary;

        bool operator==(const CountLabel&) const = default;
    };

    struct FailureRow {
        QUrl source;
        // The source's last path component, as the list shows names.
        QString name;
        // Already localised.
        QString message;

        bool operator==(const FailureRow&) const = default;
    };

    QString title;
    // Succeeded always, except for a run the user cancelled that did none; skipped and failed
    // only when there are any.
    QList<CountLabel> counts;
    // Only for a cancelled run.
    std::optional<QString> cancellationNote;
    // Every failed item in order; the list is shown only when not empty.
    QList<FailureRow> failures;
    // Something failed or was left by a cancel; skipped items alone offer no retry.
    bool offersRetry = false;

    static TransferSummaryContent of(const TransferSummary& summary);

    bool operator==(const TransferSummaryContent&) const = default;
};
