// Shows a folder of many items in the file table and scrolls it from top to bottom; prints the
// time of each step and the peak memory. The items are made in memory, so the figures are the
// table's own (listing a real folder is FolderListingBenchmark's subject).
//
// Usage: FileTableBenchmark [item count (100000)]

#include "Features/FileList/Views/FileTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void report(const char* label, qint64 milliseconds)
{
    std::printf("%-36s %7lld ms  peak %6.1f MiB\n", label, static_cast<long long>(milliseconds),
                peakMiB());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QElapsedTimer clock;
    clock.start();
    FileTableView::Inputs inputs;
    inputs.items.reserve(count);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        FileItem item;
        item.name = QStringLiteral("Report %1 draft.txt").arg(i);
        item.url = QUrl::fromLocalFile(QStringLiteral("/data/") + item.name);
        item.size = i * 37;
        item.modificationDate = now.addSecs(-i);
        item.contentType = QStringLiteral("text/plain");
        inputs.items.append(item);
    }
    report("make items", clock.restart());

    FileTableView table(inputs, {});
    table.resize(1200, 800);
    table.show();
    QApplication::processEvents();
    report("show the table", clock.restart());

    QScrollBar* bar = table.verticalScrollBar();
    int frames = 0;
    for (int value = 0; value <= bar->maximum(); value += table.viewport()->height()) {
        bar->setValue(value);
        table.viewport()->repaint();
        ++frames;
    }
    const qint64 scrolled = clock.restart();
    report("scroll end to end", scrolled);
    std::printf("%-36s %7d pages, %.2f ms per page\n", "", frames,
                frames ? double(scrolled) / frames : 0.0);

    inputs.items.first().size = 1;
    table.apply(inputs);
    report("apply a reload with one change", clock.restart());
    return 0;
}
