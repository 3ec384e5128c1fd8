#pragma once

// What every benchmark program prints: one line per step with its time and the program's peak
// memory so far, the end-to-end scroll of a view, and the machine's load beside the figures.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QString>

#include <cstdio>

#include <sys/resource.h>

namespace BenchReport {

// Peak resident memory in KiB of this process (RUSAGE_SELF) or of its waited-for children.
inline long peakResidentKiB(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

inline void step(const char* label, qint64 milliseconds, const QString& detail = {})
{
    std::printf("%-44s %7lld ms  peak %6.1f MiB  %s\n", label, static_cast<long long>(milliseconds),
                double(peakResidentKiB()) / 1024.0, qPrintable(detail));
}

// Scrolls `view` from top to bottom a page at a time, painting each page, and reports the time
// and the time per page.
inline void scrollEndToEnd(QAbstractScrollArea& view, const char* label, QElapsedTimer& clock)
{
    QScrollBar* bar = view.verticalScrollBar();
    int pages = 0;
    for (int value = 0; value <= bar->maximum(); value += view.viewport()->height()) {
        bar->setValue(value);
        view.viewport()->repaint();
        ++pages;
    }
    const qint64 scrolled = clock.restart();
    step(label, scrolled,
         QStringLiteral("%1 pages, %2 ms per page")
             .arg(pages)
             .arg(pages ? double(scrolled) / pages : 0.0, 0, 'f', 2));
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg has them.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace BenchReport
