// A name search over a large generated folder tree through the search engine (a parallel walk
// that keeps the first hits in name order), beside `find -iname` (and `fdfind`) on the same
// tree. First runs: in each round every program walks a fresh tree of its own, made in that round
// (the engine's first search in the process also pays for its one-time set-up). Warm runs: the
// programs take turns on one tree. Medians are printed with the engine's share of `find`'s time.
//
// Usage: NameSearchBenchmark [folders (400)] [files per folder (500)] [warm rounds (5)]
//                            [first-run rounds (3)]

#include "BenchReport.h"

#include "Infrastructure/Search/FileSearchService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Folders nested three deep, each with empty files of varied names; about one name in fifty
// holds "Invoice".
bool generate(const QString& root, int folders, int filesPerFolder)
{
    for (int folder = 0; folder < folders; ++folder) {
        const QString path = QStringLiteral("%1/area %2/project %3/batch %4")
                                 .arg(root)
                                 .arg(folder % 7)
                                 .arg(folder % 31)
                                 .arg(folder);
        if (!QDir().mkpath(path))
            return false;
        for (int file = 0; file < filesPerFolder; ++file) {
            const bool hit = (folder * filesPerFolder + file) % 50 == 0;
            const QByteArray name = QFile::encodeName(
                QStringLiteral("%1/%2 %3-%4.txt")
                    .arg(path, hit ? QStringLiteral("Invoice") : QStringLiteral("note"))
                    .arg(file)
                    .arg(folder));
            const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (descriptor < 0)
                return false;
            ::close(descriptor);
        }
    }
    return true;
}

qint64 runEngine(const char* label, const QString& root)
{
    FileSearchService engine;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&engine, &FileSearchService::isSearchingChanged, &loop, [&] {
        if (!engine.isSearching())
            loop.quit();
    });
    engine.search(QStringLiteral("invoice"),
                  SearchScope::currentFolder(QUrl::fromLocalFile(root)), {}, false);
    if (engine.isSearching())
        loop.exec();
    BenchReport::step(
        label, clock.elapsed(),
        QStringLiteral("hits=%1 held=%2").arg(engine.resultCount()).arg(engine.results().size()));
    return clock.elapsed();
}

// The tool's own peak comes from GNU time when it is installed: a child's resource figures
// inherit this process's peak at the fork, so they cannot tell the tool's.
qint64 runTool(const char* label, const QString& tool)
{
    const bool hasTime = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable();
    QTemporaryFile peakFile;
    peakFile.open();
    const QString command = hasTime ? QStringLiteral("/usr/bin/time -f %M -o '%1' %2 | wc -l")
                                          .arg(peakFile.fileName(), tool)
                                    : tool + QStringLiteral(" | wc -l");
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(-1);
    const qint64 elapsed = clock.elapsed();
    const QString peak =
        hasTime ? QStringLiteral("%1 MiB").arg(
            QString::fromLatin1(peakFile.readAll()).trimmed().toDouble() / 1024.0, 0, 'f', 1)
                : QStringLiteral("n/a (no /usr/bin/time)");
    std::printf("%-44s %7lld ms  its peak %s  hits=%s\n", label, static_cast<long long>(elapsed),
                qPrintable(peak),
                qPrintable(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed()));
    return elapsed;
}

bool hasFd()
{
    return !QStandardPaths::findExecutable(QStringLiteral("fdfind")).isEmpty();
}

// `find`, and Debian's `fdfind` (every name, hidden and ignored ones too, as the engine's walk
// reads every folder).
qint64 runFind(const QString& root)
{
    return runTool("reference: find -iname | wc -l",
                   QStringLiteral("find '%1' -mindepth 1 -iname '*invoice*'").arg(root));
}

qint64 runFd(const QString& root)
{
    return runTool("reference: fdfind -HI | wc -l",
                   QStringLiteral("fdfind -HI -i invoice '%1'").arg(root));
}

struct Times {
    QList<qint64> values;

    qint64 median() const
    {
        QList<qint64> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
    }
    QString summary() const
    {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return values.isEmpty() ? QStringLiteral("n/a")
                                : QStringLiteral("%1 ms (%2–%3)").arg(median()).arg(*low).arg(*high);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int folders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
    const int filesPerFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    const int rounds = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 5;
    const int firstRounds = argc > 4 ? std::max(1, QString::fromLocal8Bit(argv[4]).toInt()) : 3;
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/name-search-XXXXXX"));
    auto makeTree = [&](const QString& tree) {
        if (generate(tree, folders, filesPerFolder))
            return true;
        std::fprintf(stderr, "cannot create the tree in %s\n", qPrintable(tree));
        return false;
    };
    std::printf("trees of %lld files; load %s\n", qint64(folders) * filesPerFolder,
                qPrintable(BenchReport::loadAverage()));

    std::printf("-- first runs, each program on a fresh tree of its own\n");
    Times firstEngine;
    Times firstFind;
    Times firstFd;
    for (int round = 0; round < firstRounds; ++round) {
        const QString engineTree = scratch.path() + "/fresh-engine";
        const QString findTree = scratch.path() + "/fresh-find";
        const QString fdTree = scratch.path() + "/fresh-fd";
        if (!makeTree(engineTree) || !makeTree(findTree) || (hasFd() && !makeTree(fdTree)))
            return 1;
        ::sync();
        firstEngine.values << runEngine("engine: name search", engineTree);
        firstFind.values << runFind(findTree);
        if (hasFd())
            firstFd.values << runFd(fdTree);
        for (const QString& tree : {engineTree, findTree, fdTree})
            QDir(tree).removeRecursively();
    }

    const QString root = scratch.path() + "/tree";
    if (!makeTree(root))
        return 1;
    ::sync();
    std::printf("-- warm runs in turns on one tree\n");
    Times engine;
    Times find;
    Times fd;
    for (int round = 0; round < rounds; ++round) {
        find.values << runFind(root);
        if (hasFd())
            fd.values << runFd(root);
        engine.values << runEngine("engine: name search", root);
    }
    std::printf("load %s\n", qPrintable(BenchReport::loadAverage()));
    std::printf("first-run medians of %d: engine %s, find %s, fdfind %s: %.2f x find\n",
                firstRounds, qPrintable(firstEngine.summary()), qPrintable(firstFind.summary()),
                hasFd() ? qPrintable(firstFd.summary()) : "not installed",
                double(firstEngine.median()) / double(std::max<qint64>(firstFind.median(), 1)));
    std::printf("warm medians of %d: engine %s, find %s, fdfind %s: %.2f x find\n", rounds,
                qPrintable(engine.summary()), qPrintable(find.summary()),
                hasFd() ? qPrintable(fd.summary()) : "not installed",
                double(engine.median()) / double(std::max<qint64>(find.median(), 1)));
    return 0;
}
