// What one pointer move of a drag of many files costs the main thread: the drop target reads the
// drag's request and decides the drop on every move. For a selection of 20,000 files (the app's
// own drag and another program's) over a folder of the same file system, one of another (when
// /dev/shm is one) and the files' own folder; files of 20,000 folders, as a search finds them;
// and 20,000 items of the Trash over the Trash. The
// first move of each (the drag's own work, done once) beside the median and slowest of the next.
// Reference: one `stat` per file, what a per-item check of the disk would cost at least.
//
// Usage: DragMoveBenchmark [files (20000)] [moves (30)]

#include "BenchReport.h"

#include "Common/Utilities/LocalFileMimeData.h"
#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace {

QList<QUrl> makeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QList<QUrl> urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString path =
            folder + QStringLiteral("/item-%1.txt").arg(i, 6, 10, QLatin1Char('0'));
        QFile(path).open(QIODevice::WriteOnly);
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// One move as a view makes it: the request, then the decision.
qint64 move(const QMimeData& data, const QUrl& destination, DropDecision& decision)
{
    QElapsedTimer clock;
    clock.start();
    const DropRequest request =
        DropRequest::read(&data, DropRequest::Target::localFolder, destination,
                          Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true);
    decision = DropController::decide(request);
    return clock.nsecsElapsed();
}

void measure(const char* label, const QMimeData& data, const QUrl& destination, int moves)
{
    DropDecision decision;
    const qint64 first = move(data, destination, decision);
    std::vector<qint64> rest;
    QElapsedTimer spent;
    spent.start();
    for (int i = 0; i < moves && (i < 3 || spent.elapsed() < 5000); ++i)
        rest.push_back(move(data, destination, decision));
    std::sort(rest.begin(), rest.end());
    std::printf("%-52s first %8.3f ms, then median %8.3f ms, slowest %8.3f ms (%zu moves); "
                "%s, %lld files\n",
                label, ms(first), ms(rest[rest.size() / 2]), ms(rest.back()), rest.size(),
                !decision.accepted()                ? "refused"
                : decision.action == Qt::MoveAction ? "Move"
                                                    : "Copy",
                static_cast<long long>(decision.sources.size()));
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/drag-bench-XXXXXX"));
    QTemporaryDir shm(QStringLiteral("/dev/shm/drag-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in the current folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 20000;
    const int moves = args.size() > 2 ? args[2].toInt() : 30;

    const QList<QUrl> urls = makeFiles(scratch.filePath(QStringLiteral("selection")), count);
    const QString near = scratch.filePath(QStringLiteral("near"));
    QDir().mkpath(near);

    QElapsedTimer clock;
    clock.start();
    struct stat info {};
    for (const QUrl& url : urls)
        ::stat(QFile::encodeName(url.toLocalFile()).constData(), &info);
    BenchReport::step("reference: one stat per file", clock.elapsed(),
                      QStringLiteral("%1 files").arg(count));

    const LocalFileMimeData own(urls);
    QMimeData other;
    other.setUrls(urls);
    measure("app's drag over a folder of its file system", own, QUrl::fromLocalFile(near), moves);
    measure("app's drag over the files' own folder", own,
            QUrl::fromLocalFile(scratch.filePath(QStringLiteral("selection"))), moves);
    if (shm.isValid())
        measure("app's drag over a folder of /dev/shm", own, QUrl::fromLocalFile(shm.path()),
                moves);
    measure("another program's drag over a folder", other, QUrl::fromLocalFile(near), moves);
    // A search's results: every file in a folder of its own (the reading never opens them).
    QList<QUrl> spread;
    for (int i = 0; i < count; ++i)
        spread.append(QUrl::fromLocalFile(
            scratch.filePath(QStringLiteral("spread/folder-%1/item.txt").arg(i))));
    const LocalFileMimeData found(spread);
    measure("files of as many folders over a folder", found, QUrl::fromLocalFile(near), moves);

    const QString items = FreedesktopTrash().homeTrashPath() + QStringLiteral("/files");
    const QList<QUrl> trashed = makeFiles(items, count);
    const LocalFileMimeData fromTrash(trashed);
    measure("Trash items over the Trash", fromTrash, QUrl::fromLocalFile(items), moves);
    return 0;
}
