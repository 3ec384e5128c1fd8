#include "Domain/Models/FileTransferProgress.h"
#include "Infrastructure/FileSystem/FileTransferService.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>
#include <unistd.h>

// The flushes and renames the copy engine makes, in order: this executable's own fsync, syncfs
// and renameat2 stand in front of the C library's, note each call while a test records, and
// pass it on.
namespace {

std::atomic<bool> recording{false};
std::mutex eventsMutex;
QStringList events;

QString describe(int descriptor)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 ? QString::fromLocal8Bit(target, length) : QString();
}

void note(const QString& event)
{
    if (!recording)
        return;
    std::lock_guard lock(eventsMutex);
    events << event;
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor)
{
    static const auto real = next<int (*)(int)>("fsync");
    if (recording)
        note(QStringLiteral("fsync ") + describe(descriptor));
    return real(descriptor);
}

extern "C" int syncfs(int descriptor) noexcept
{
    static const auto real = next<int (*)(int)>("syncfs");
    note(QStringLiteral("syncfs"));
    return real(descriptor);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept
{
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (recording)
        note(QStringLiteral("rename ") + QFile::decodeName(to));
    return real(fromFolder, from, toFolder, to, flags);
}

namespace {

QStringList recordedCopy(const QStringList& sources, const QString& destination)
{
    FileTransferService engine;
    FileTransferProgress progress;
    FileTransferRequest request{{}, QUrl::fromLocalFile(destination), FileTransferOperation::copy};
    for (const QString& source : sources)
        request.sources << QUrl::fromLocalFile(source);
    {
        std::lock_guard lock(eventsMutex);
        events.clear();
    }
    recording = true;
    QFuture<FileTransferOutcome> future =
        engine.execute(request, &progress, [](const QUrl&) { return FileTransferResolution{}; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    recording = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(future.result().succeeded.size(), sources.size());
    // What the job did in the destination; other files (the engine's own journal) are not its
    // copies.
    const QString folder = QFileInfo(destination).canonicalFilePath();
    std::lock_guard lock(eventsMutex);
    QStringList own;
    for (const QString& event : events) {
        if (!event.startsWith(QLatin1String("fsync ")) || event.mid(6).startsWith(folder))
            own << event;
    }
    return own;
}

} // namespace

// Every item of a job is written before any is flushed: one flush of the volume for all of them
// (a single file: its own flush), then the renames into place, then one flush of the folder that
// makes the names durable. No file is flushed on its own when there are several.
TEST(TransferFlushOrder, OneVolumeFlushBeforeTheRenamesAndOneFolderFlushAfter)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QDir root(scratch->path());
    QDir().mkpath(root.filePath("in/folder"));
    QDir().mkpath(root.filePath("out"));
    QStringList sources;
    for (int i = 0; i < 12; ++i) {
        sources << root.filePath(QStringLiteral("in/file%1.txt").arg(i));
        TestSupport::writeFile(sources.back(), "data");
    }
    TestSupport::writeFile(root.filePath("in/folder/inner.txt"), "inner");
    sources << root.filePath("in/folder");
    const QString destination = root.filePath("out");

    struct Case {
        const char* name;
        QStringList sources;
        QString flush;
    };
    const Case cases[] = {
        {"many items", sources, QStringLiteral("syncfs")},
        {"one file", {sources.front()}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        QStringList flushes;
        QStringList renames;
        const QStringList recorded = recordedCopy(c.sources, destination);
        for (const QString& event : recorded) {
            if (event.startsWith(QLatin1String("rename ")))
                renames << event;
            else
                flushes << event;
        }
        ASSERT_EQ(renames.size(), c.sources.size()) << recorded.join(u'\n').toStdString();
        ASSERT_EQ(flushes.size(), 2) << recorded.join(u'\n').toStdString();
        if (c.flush.isEmpty())
            EXPECT_TRUE(flushes.front().endsWith(QLatin1String(".tptmp")))
                << flushes.front().toStdString();
        else
            EXPECT_EQ(flushes.front(), c.flush);
        EXPECT_EQ(flushes.back(),
                  QStringLiteral("fsync ") + QFileInfo(destination).canonicalFilePath());
        // The data flush first, the folder flush last, the renames between them.
        EXPECT_EQ(recorded.front(), flushes.front());
        EXPECT_EQ(recorded.back(), flushes.back());
    }
}
