#include "Infrastructure/Platform/StagingSweep.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

// Makes `name` in `folder` with one file inside, last modified `age` seconds before `now`.
void make(const QString& folder, const QString& name, qint64 age, const QDateTime& now)
{
    TestSupport::writeFile(folder + u'/' + name + QStringLiteral("/file.txt"), "x");
    const time_t stamp = time_t(now.toSecsSinceEpoch() - age);
    const timeval times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(folder + u'/' + name).constData(), times), 0);
}

} // namespace

TEST(StagingSweepTest, RemovesOnlyOldDragOutFolders)
{
    auto dir = TestSupport::makeScratchDir();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    make(dir->path(), "Tessaplume-RemoteDrag-OLD", 301, now);
    make(dir->path(), "Tessaplume-RemoteDrag-EDGE", 300, now);
    make(dir->path(), "Tessaplume-RemoteDrag-NEW", 5, now);
    make(dir->path(), "Other-OLD", 3600, now);
    // A hand-over list no app read, and one that is still on its way.
    for (const auto& [name, age] : {std::pair{"handover-OLD123", 600}, {"handover-NEW123", 5}}) {
        TestSupport::writeFile(dir->filePath(name), "tessaplume://open?paths=/a");
        const time_t stamp = time_t(now.toSecsSinceEpoch() - age);
        const timeval times[2] = {{stamp, 0}, {stamp, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(dir->filePath(name)).constData(), times), 0);
    }

    EXPECT_EQ(StagingSweep::sweep(dir->path(), now), 2);
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("handover-OLD123")));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath("handover-NEW123")));
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("Tessaplume-RemoteDrag-OLD")));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath("Tessaplume-RemoteDrag-EDGE/file.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath("Tessaplume-RemoteDrag-NEW/file.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath("Other-OLD/file.txt")));
}
