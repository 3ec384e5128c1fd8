// A name search over a large generated folder tree through the search engine (a parallel walk
// that keeps the first hits in name order), beside `find -iname` (and `fdfind`) on the same
// tree. Prints each step's time and peak memory; the engine runs twice: its first search in the
// process pays for its one-time set-up, the second does not.
//
// Usage: NameSearchBenchmark [folders (400)] [files per folder (500)] [tree (a new temporary one)]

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

void runEngine(const char* label, const QString& root)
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
}

// The tool's own peak comes from GNU time when it is installed: a child's resource figures
// inherit this process's peak at the fork, so they cannot tell the tool's.
void runTool(const char* label, const QString& tool)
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
}

// `find`, and Debian's `fdfind` (every name, hidden and ignored ones too, as the engine's walk
// reads every folder) when it is installed.
void runTools(const QString& root)
{
    runTool("reference: find -iname | wc -l",
            QStringLiteral("find '%1' -mindepth 1 -iname '*invoice*'").arg(root));
    if (!QStandardPaths::findExecutable(QStringLiteral("fdfind")).isEmpty())
        runTool("reference: fdfind -HI | wc -l",
                QStringLiteral("fdfind -HI -i invoice '%1'").arg(root));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int folders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
    const int filesPerFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/name-search-XXXXXX"));
    const QString root = argc > 3 ? QString::fromLocal8Bit(argv[3]) : scratch.path() + "/tree";
    const bool reuse = argc > 3 && QDir(root).exists();

    QElapsedTimer clock;
    clock.start();
    if (!reuse && !generate(root, folders, filesPerFolder)) {
        std::fprintf(stderr, "cannot create the tree in %s\n", qPrintable(root));
        return 1;
    }
    std::printf("tree %s (%s)\n", qPrintable(root), reuse ? "reused" : "generated");
    if (!reuse)
        BenchReport::step("generating", clock.elapsed(),
                          QStringLiteral("%1 files").arg(qint64(folders) * filesPerFolder));

    runTools(root);
    runEngine("engine: name search (first run)", root);
    runEngine("engine: name search (second run)", root);
    runTools(root);
    return 0;
}
