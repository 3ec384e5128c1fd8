// Lays out and paints an icon grid of many items and scrolls it end to end; then decodes the
// thumbnails of a folder of photos through the thumbnail provider (parallel behind the decode
// gate) beside the desktop's own thumbnailer (gdk-pixbuf-thumbnailer, one run per file) on the
// same files. Prints the time of each step and the peak memory.
//
// Usage: IconGridBenchmark [item count (100000)] [image count (120)]

#include "BenchReport.h"

#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"
#include "Infrastructure/Thumbnails/ThumbnailDecodeGate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One clock is restarted at each step, so a step covers just the work since the one before. The
// count has to be at least 1, because the reloads change the first item and select the middle one.
void benchmarkGrid(int count)
{
    QElapsedTimer clock;
    clock.start();
    IconCollectionView::Inputs inputs;
    inputs.items.reserve(count);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One folder for all, as a listing shares it.
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data"));
    for (int i = 0; i < count; ++i) {
        FileItem item;
        item.name = QStringLiteral("Holiday picture %1 final.txt").arg(i);
        item.setUrl(folder, item.name);
        // Each item is one second older than the one before, so no two dates are equal.
        item.modificationDate = now.addSecs(-i);
        item.contentType = QStringLiteral("inode/directory"); // icons only: the grid's own cost
        item.isDirectory = true;
        inputs.items.append(item);
    }
    BenchReport::step("make items", clock.restart());

    // Declared before the grid so that it is destroyed after it, as the grid is given this
    // provider.
    IconThumbnailProvider thumbnails(std::make_shared<ThumbnailDecodeGate>(2));
    IconCollectionView grid(inputs, {}, thumbnails);
    grid.resize(1200, 800);
    grid.show();
    // show() alone leaves events waiting in the queue; handling them here puts that work into this
    // step and not into the scrolling.
    QApplication::processEvents();
    BenchReport::step("lay out and show the grid", clock.restart());

    BenchReport::scrollEndToEnd(grid, "scroll end to end, painting each page", clock);

    // The order of these calls matters: each list is measured against the one applied before. This
    // one differs from the grid's first list in a single size, and the next is the same list
    // again.
    inputs.items.first().size = 1;
    grid.apply(inputs);
    BenchReport::step("apply a reload with one change", clock.restart());
    grid.apply(inputs);
    BenchReport::step("apply an unchanged list", clock.restart());
    // Another size change, now with a selection too: with 100,000 items the one at index 50,000 is
    // selected.
    inputs.items.first().size = 2;
    inputs.selection = {inputs.items.at(count / 2).url()};
    grid.apply(inputs);
    BenchReport::step("apply a reload with one item selected", clock.restart());
}

void benchmarkThumbnails(int count)
{
    QTemporaryDir folder;
    QImage photo(3000, 2000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 3000, 2000);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(photo.rect(), gradient);
    // Painting has to be finished before the image is saved below.
    painter.end();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo%1.jpg").arg(i));
        photo.save(path, "JPEG", 85);
        paths << path;
    }
    std::printf("\n%d JPEG photos of 3000 x 2000 pixels\n", count);

    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<ThumbnailDecodeGate>& gate = ThumbnailDecodeGate::shared();
    IconThumbnailProvider provider(gate);
    provider.setScale(2.0);
    int pending = count;
    int made = 0;
    // All requests are made up front, so the gate decides how many decode at once. Passing the
    // provider as context makes each continuation run on its thread, here the main one, so the two
    // counters need no lock.
    for (const QString& path : paths) {
        provider.thumbnail(QUrl::fromLocalFile(path), std::nullopt, true)
            .then(&provider, [&](const std::optional<QImage>& image) {
                --pending;
                // An empty result still lowers `pending`, so a failed thumbnail cannot keep the
                // loop below waiting; it is just not counted as made.
                made += image ? 1 : 0;
            });
    }
    // The continuations arrive as events on this thread, so waiting without handling events would
    // never end.
    while (pending > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    BenchReport::step("provider, 256-pixel thumbnails", clock.restart());
    std::printf("%-40s %7d made, gate of %d\n", "", made, gate->limit());

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer"));
    if (tool.isEmpty()) {
        std::printf("gdk-pixbuf-thumbnailer not found: no reference figure\n");
        return;
    }
    // Runs one after another, each including the start of a process. The results go beside the
    // photos and vanish with the temporary folder.
    for (const QString& path : paths) {
        QProcess::execute(tool, {QStringLiteral("-s"), QStringLiteral("256"), path,
                                 path + QStringLiteral(".thumb.png")});
    }
    BenchReport::step("gdk-pixbuf-thumbnailer, one run per file", clock.restart());
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, which picks the platform then. A value from the
    // caller is kept, so the grid can also be run on a real display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmarkGrid(argc > 1 ? std::atoi(argv[1]) : 100000);
    benchmarkThumbnails(argc > 2 ? std::atoi(argv[2]) : 120);
    return 0;
}
