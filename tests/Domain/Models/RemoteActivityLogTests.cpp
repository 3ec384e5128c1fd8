#include "Domain/Models/RemoteActivityLog.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

struct Line {
    QDateTime time;
    QString levelWord;
    QString tag;
    QString message;
};

// Records what the log hands to its file sink; removes the sink again when the test ends.
class RecordingSink {
public:
    RecordingSink()
    {
        RemoteActivityLog::setFileSink([this](const QDateTime& time, const QString& levelWord,
                                              const QString& tag, const QString& message) {
            lines.append({time, levelWord, tag, message});
        });
    }
    ~RecordingSink() { RemoteActivityLog::setFileSink({}); }

    QList<Line> lines;
};

} // namespace

TEST(RemoteActivityLog, LevelWords)
{
    using L = RemoteActivityLog::Level;
    const std::pair<L, const char*> cases[] = {
        {L::info, "INFO"}, {L::success, "OK"}, {L::warning, "WARN"},
        {L::error, "ERROR"}, {L::transfer, "XFR"},
    };
    for (const auto& [level, word] : cases)
        EXPECT_EQ(fileWord(level), QString::fromUtf8(word));
}

TEST(RemoteActivityLog, AppendKeepsOrderAndMirrorsEachEntry)
{
    RecordingSink sink;
    RemoteActivityLog log(QStringLiteral("Build server"));
    QSignalSpy changed(&log, &RemoteActivityLog::entriesChanged);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    log.append(QStringLiteral("Connecting…"), RemoteActivityLog::Level::info);
    log.append(QStringLiteral("230 Logged in"), RemoteActivityLog::Level::success);
    log.append(QStringLiteral("↓ a.zip"), RemoteActivityLog::Level::transfer);

    ASSERT_EQ(log.entries().size(), 3);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(log.entries().at(0).message, QStringLiteral("Connecting…"));
    EXPECT_EQ(log.entries().at(1).level, RemoteActivityLog::Level::success);
    EXPECT_EQ(log.entries().at(2).message, QStringLiteral("↓ a.zip"));
    EXPECT_NE(log.entries().at(0).id, log.entries().at(1).id);
    EXPECT_FALSE(log.entries().at(0).id.isNull());
    EXPECT_GE(log.entries().at(0).timestamp, before);
    EXPECT_LE(log.entries().at(0).timestamp, log.entries().at(2).timestamp);

    ASSERT_EQ(sink.lines.size(), 3);
    EXPECT_EQ(sink.lines.at(1).levelWord, QStringLiteral("OK"));
    EXPECT_EQ(sink.lines.at(1).tag, QStringLiteral("Build server"));
    EXPECT_EQ(sink.lines.at(1).message, QStringLiteral("230 Logged in"));
    EXPECT_EQ(sink.lines.at(1).time, log.entries().at(1).timestamp);
}

TEST(RemoteActivityLog, KeepsTheNewest200ButMirrorsEveryAppend)
{
    RecordingSink sink;
    RemoteActivityLog log(QString{});
    for (int i = 1; i <= 200; ++i)
        log.append(QString::number(i), RemoteActivityLog::Level::info);
    ASSERT_EQ(log.entries().size(), 200);
    EXPECT_EQ(log.entries().first().message, QStringLiteral("1"));

    QSignalSpy changed(&log, &RemoteActivityLog::entriesChanged);
    log.append(QStringLiteral("201"), RemoteActivityLog::Level::warning);
    EXPECT_EQ(changed.count(), 2); // the append, then the trim
    ASSERT_EQ(log.entries().size(), 200);
    EXPECT_EQ(log.entries().first().message, QStringLiteral("2"));
    EXPECT_EQ(log.entries().last().message, QStringLiteral("201"));

    for (int i = 202; i <= 450; ++i)
        log.append(QString::number(i), RemoteActivityLog::Level::info);
    ASSERT_EQ(log.entries().size(), 200);
    EXPECT_EQ(log.entries().first().message, QStringLiteral("251"));
    EXPECT_EQ(sink.lines.size(), 450);
}

TEST(RemoteActivityLog, WorksWithoutASink)
{
    RemoteActivityLog log(QStringLiteral("t"));
    log.append(QStringLiteral("kept in memory"), RemoteActivityLog::Level::error);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.tag(), QStringLiteral("t"));
}
