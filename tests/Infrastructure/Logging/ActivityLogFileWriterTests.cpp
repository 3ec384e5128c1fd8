/*
 * Sends log lines through the shared ActivityLogFileWriter, then reads the day files in the logs
 * folder and compares their text. A test must call drain() between the last append and the first
 * read, since that is what waits for the lines to reach the disk. The last test goes through
 * RemoteActivityLog instead, with the writer installed as its file sink. The writer and the sink
 * are shared by the whole process.
 */
#include "Domain/Models/RemoteActivityLog.h"
#include "Infrastructure/Logging/ActivityLogFileWriter.h"
#include "Infrastructure/Platform/AppFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// Takes the name from the writer itself, so the tests look at the same file it appends to.
QString dayFilePath(const QDate& day)
{
    return AppFolders::logs() + u'/' + ActivityLogFileWriter::fileName(day);
}

// A missing or unreadable file gives an empty array, which then fails the comparison in the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ActivityLogFileWriter, AppendsExactLinesToTheDayFileCreatingItWhenMissing)
{
    const QDate day(2019, 3, 4);
    // The writer appends, so lines left by an earlier run would break the exact comparison;
    // removal also makes it create the file.
    QFile::remove(dayFilePath(day));
    const QDateTime time(day, QTime(5, 6, 7, 89), Qt::LocalTime);

    // The line's digits do not depend on the user's locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ActivityLogFileWriter& writer = ActivityLogFileWriter::shared();
    writer.append(time, QStringLiteral("WARN"), QStringLiteral("S3 backup"),
                  QStringLiteral("slow"));
    // One millisecond later, 089 becomes 090, which shows the padding to three digits. An empty
    // tag leaves out its brackets altogether.
    writer.append(time.addMSecs(1), QStringLiteral("INFO"), QString(), QStringLiteral("no tag"));
    writer.append(time.addSecs(3600), QStringLiteral("XFR"), QStringLiteral("ftp"),
                  QStringLiteral("↓ 사진.jpg"));
    writer.drain();
    // Put back only after drain(), so the Arabic default is in force until the lines are written.
    QLocale::setDefault(previous);

    EXPECT_EQ(ActivityLogFileWriter::fileName(day), QStringLiteral("transfer-2019-03-04.log"));
    EXPECT_EQ(QString::fromUtf8(readAll(dayFilePath(day))),
              QStringLiteral("2019-03-04 05:06:07.089  [WARN]\t[S3 backup] slow\n"
                             "2019-03-04 05:06:07.090  [INFO]\tno tag\n"
                             "2019-03-04 06:06:07.089  [XFR]\t[ftp] ↓ 사진.jpg\n"));
}

TEST(ActivityLogFileWriter, EachLineGoesToTheFileOfItsOwnDay)
{
    const QDate first(2020, 12, 31);
    const QDate second(2021, 1, 1);
    QFile::remove(dayFilePath(first));
    QFile::remove(dayFilePath(second));

    ActivityLogFileWriter& writer = ActivityLogFileWriter::shared();
    // The two times lie one millisecond apart across midnight and the new year, so each must go by
    // its own date.
    writer.append(QDateTime(first, QTime(23, 59, 59, 999), Qt::LocalTime), QStringLiteral("OK"),
                  QStringLiteral("t"), QStringLiteral("late"));
    writer.append(QDateTime(second, QTime(0, 0), Qt::LocalTime), QStringLiteral("OK"),
                  QStringLiteral("t"), QStringLiteral("early"));
    writer.drain();

    EXPECT_EQ(readAll(dayFilePath(first)), QByteArray("2020-12-31 23:59:59.999  [OK]\t[t] late\n"));
    EXPECT_EQ(readAll(dayFilePath(second)),
              QByteArray("2021-01-01 00:00:00.000  [OK]\t[t] early\n"));
}

TEST(ActivityLogFileWriter, RemoteActivityLogMirrorsEveryAppendInOrder)
{
    ActivityLogFileWriter::installAsRemoteActivitySink();
    // The day files may hold lines from other runs; a fresh UUID lets this test pick out its own.
    const QString tag = QStringLiteral("Mirror %1").arg(QUuid::createUuid().toString());
    RemoteActivityLog log(tag);
    for (int i = 1; i <= 205; ++i)
        log.append(QStringLiteral("line %1").arg(i),
                   i == 3 ? RemoteActivityLog::Level::error : RemoteActivityLog::Level::transfer);
    RemoteActivityLog untagged(QString{});
    // The tag is put into the message here, so the filter below finds this line although the log
    // has no tag.
    untagged.append(tag + QStringLiteral(" untagged"), RemoteActivityLog::Level::success);
    ActivityLogFileWriter::shared().drain();
    // Removes the sink, so later logs in this process are no longer mirrored.
    RemoteActivityLog::setFileSink({});

    // The run may cross midnight, so gather this tag's lines from every day file.
    QStringList lines;
    // Names carry the date as year, month, day, so sorting by name reads the days in time order
    // and keeps the lines in sequence.
    const QDir folder(AppFolders::logs());
    for (const QString& name :
         folder.entryList({QStringLiteral("transfer-*.log")}, QDir::Files, QDir::Name)) {
        for (const QString& line : QString::fromUtf8(readAll(folder.filePath(name))).split(u'\n'))
            if (line.contains(tag))
                lines.append(line);
    }

    ASSERT_EQ(lines.size(), 206); // the 5 entries trimmed from memory reached the file too
    const RemoteActivityLog::Entry& kept = log.entries().first();
    EXPECT_EQ(kept.message, QStringLiteral("line 6"));
    // Index 5 is the sixth line, the oldest still in memory, so its timestamp can be compared with
    // the text in the file, which is in local time.
    EXPECT_EQ(lines.at(5), kept.timestamp.toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz")
                               + QStringLiteral("  [XFR]\t[") + tag + QStringLiteral("] line 6"));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("  [ERROR]\t[") + tag + "] line 3"));
    for (int i = 0; i < 205; ++i)
        EXPECT_TRUE(lines.at(i).endsWith(QStringLiteral("] line %1").arg(i + 1))) << i;
    EXPECT_TRUE(lines.at(205).endsWith(QStringLiteral("  [OK]\t") + tag + " untagged"));
}
