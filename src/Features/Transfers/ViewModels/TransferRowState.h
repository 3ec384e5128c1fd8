#pragma once

#include <QString>

class TransferJob;

// What one job's row shows, in the progress window and the queue list alike: kind, waiting note,
// cancel button, title and the progress part. Rebuilt from the job whenever it or its progress
// changes. Main thread.
struct TransferRowState {
    // The bar: 0 of 1 while queued, moving while the sources are counted, else the fraction.
    enum class Bar { empty, indeterminate, fraction };

    QString kindLabel;
    bool showsWaiting = false;
    QString cancelTitle;
    bool cancelEnabled = true;
    // Already localised; shown verbatim.
    QString title;
    Bar bar = Bar::empty;
    // 0 to 1, for the determinate bar.
    double barValue = 0;
    bool showsPreparingNote = false;
    // The line under a determinate bar: current file name, counts and percentage.
    bool showsFileLine = false;
    QString fileName;
    QString counts;
    QString percent;
    // Under the file line while the job knows its bytes: "1.2 GB of 12.9 GB", then the pace and
    // the time left once they are known.
    QString bytesLine;

    static TransferRowState of(const TransferJob& job);

    // "13%" for 0.125: the fraction in whole percent, halves rounded away from zero.
    static QString percentText(double fraction);
    // "1 / 8".
    static QString countsText(qint64 completed, qint64 total);
    // "12 s left", "4 min left" (minutes rounded up), "2 h 5 min left".
    static QString timeLeftText(qint64 seconds);

    bool operator==(const TransferRowState&) const = default;
};
