#pragma once

// A batch of many small files through the remote tab's transfer engine, as the tab runs one: a
// folder of them uploaded into a remote folder, or a remote folder of them downloaded, with the
// engine's own pauses. Shared by the SFTP, FTP and S3 benchmarks, which time a reference tool
// moving the same folder beside it.

#include "Domain/Models/FileTransferProgress.h"
#include "Features/RemoteBrowser/ViewModels/RemoteTransferService.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace SmallFileBatch {

constexpr int fileBytes = 10;

// Makes `folder` with `count` files of ten bytes each.
inline bool makeFolder(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/small-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write("0123456789", fileBytes) != fileBytes)
            return false;
    }
    return true;
}

// Whether `folder` holds `count` files of ten bytes each.
inline bool holdsFolder(const QString& folder, int count)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    return files.size() == count && std::all_of(files.begin(), files.end(), [](const QFileInfo& f) {
               return f.size() == fileBytes;
           });
}

// The pauses the engine makes in the first pass of `count` files that all arrive.
inline qint64 pausesMilliseconds(int count)
{
    const RemoteTransferService::Timings timings;
    return count * timings.afterFile.count()
           + ((count - 1) / 100) * timings.everyHundredFiles.count();
}

// One run of the engine, waited for in the event loop (the engine's progress and log lines take
// turns there); elapsed milliseconds, or -1 when it failed or did not move every file. With a
// server key, as a remote tab's engine has, uploads note their temporaries in the upload journal
// of the data folder: benchmarks point XDG_DATA_HOME at a scratch folder.
inline qint64 time(int count, const QString& serverKey,
                   const std::function<QFuture<void>(RemoteTransferService&, FileTransferProgress*,
                                                     RemoteTransferService::LogHandler)>& start)
{
    RemoteTransferService engine(RemoteTransferService::Timings(), serverKey);
    FileTransferProgress progress;
    int failures = 0;
    const RemoteTransferService::LogHandler log = [&](const QString& line,
                                                      RemoteActivityLog::Level level) {
        if (level == RemoteActivityLog::Level::error) {
            ++failures;
            std::fprintf(stderr, "  %s\n", qPrintable(line));
        }
    };
    QElapsedTimer timer;
    timer.start();
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(start(engine, &progress, log));
    if (!watcher.isFinished())
        loop.exec();
    const qint64 elapsed = timer.elapsed();
    try {
        watcher.future().waitForFinished();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "  the batch failed: %s\n", error.what());
        return -1;
    }
    return failures == 0 && progress.completed() == count ? elapsed : -1;
}

inline qint64 upload(const std::shared_ptr<RemoteFileSystem>& client, const QString& serverKey,
                     const QString& localFolder, const QString& remoteParent, int count)
{
    return time(count, serverKey,
                [&](RemoteTransferService& engine, FileTransferProgress* progress,
                    RemoteTransferService::LogHandler log) {
                    return engine.executeUpload(client, {{QUrl::fromLocalFile(localFolder), true}},
                                                remoteParent, progress, {}, log);
                });
}

inline qint64 download(const std::shared_ptr<RemoteFileSystem>& client, const QString& serverKey,
                       const QString& remoteFolder, const QString& name, const QString& localParent,
                       int count)
{
    return time(count, serverKey,
                [&](RemoteTransferService& engine, FileTransferProgress* progress,
                    RemoteTransferService::LogHandler log) {
                    return engine.executeDownload(client, {{remoteFolder, name, true}},
                                                  QUrl::fromLocalFile(localParent), progress, {},
                                                  log);
                });
}

// Median and range of a series of milliseconds, beside the engine's pauses and a reference.
struct Series {
    QList<qint64> milliseconds;

    void add(qint64 value) { milliseconds.append(value); }
    qint64 median() const
    {
        QList<qint64> sorted = milliseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? -1 : sorted.at(sorted.size() / 2);
    }
    QString text() const
    {
        if (milliseconds.isEmpty())
            return QStringLiteral("failed");
        const auto [low, high] = std::minmax_element(milliseconds.begin(), milliseconds.end());
        return QStringLiteral("%1 ms (%2–%3)").arg(median()).arg(*low).arg(*high);
    }
};

// "engine 35,120 ms (…): 1.02 × its pauses of 34,500 ms, +20 ms a file; reference …"
inline void print(const QString& label, int count, const Series& engine, const Series& reference,
                  const QString& referenceName)
{
    const qint64 pauses = pausesMilliseconds(count);
    const qint64 median = engine.median();
    std::printf("  %s, %d files of %d bytes: engine %s", qPrintable(label), count, fileBytes,
                qPrintable(engine.text()));
    if (median > 0)
        std::printf(": %.2f × its pauses of %lld ms, %+.1f ms a file over them",
                    double(median) / pauses, static_cast<long long>(pauses),
                    double(median - pauses) / count);
    std::printf("; %s %s\n", qPrintable(referenceName), qPrintable(reference.text()));
    std::fflush(stdout);
}

} // namespace SmallFileBatch
