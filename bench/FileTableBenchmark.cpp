// Shows a folder of many items in the file table and scrolls it from top to bottom; prints the
// time of each step and the peak memory. The items are made in memory, so the figures are the
// table's own (listing a real folder is FolderListingBenchmark's subject).
//
// Usage: FileTableBenchmark [item count (100000)]

#include "BenchReport.h"

#include "Features/FileList/Views/FileTableView.h"
#include "Infrastructure/Platform/ComputePool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QElapsedTimer clock;
    clock.start();
    FileTableView::Inputs inputs;
    inputs.items.reserve(count);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One folder for all, as a listing shares it.
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data"));
    for (int i = 0; i < count; ++i) {
        FileItem item;
        item.name = QStringLiteral("Report %1 draft.txt").arg(i);
        item.setUrl(folder, item.name);
        item.size = i * 37;
        item.modificationDate = now.addSecs(-i);
        item.contentType = QStringLiteral("text/plain");
        inputs.items.append(item);
    }
    BenchReport::step("make items", clock.restart());

    FileTableView table(inputs, {});
    table.resize(1200, 800);
    table.show();
    QApplication::processEvents();
    BenchReport::step("show the table", clock.restart());
    // A long listing's columns are fitted once a pool thread has read it.
    ComputePool::instance()->waitForDone();
    QApplication::processEvents();
    BenchReport::step("  its columns fitted", clock.restart());

    BenchReport::scrollEndToEnd(table, "scroll end to end", clock);

    inputs.items.first().size = 1;
    table.apply(inputs);
    BenchReport::step("apply a reload with one change", clock.restart());
    return 0;
}
