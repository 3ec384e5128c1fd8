#include "Infrastructure/Logging/ActionLog.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Logging/DiagnosticLog.h"
#include "Infrastructure/Logging/LogFolder.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString dayText(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(QStringLiteral("yyyy-MM-dd"));
}

class DailyLogFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        m_folder = m_scratch->path() + QStringLiteral("/Logs");
        LogFolder::setOverride(m_folder);
    }
    void TearDown() override
    {
        drain();
        LogFolder::setOverride(QString());
    }
    static void drain()
    {
        DiagnosticLog::shared().drain();
        ActionLog::shared().drain();
    }
    QByteArray read(const QString& name) const
    {
        QFile file(m_folder + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList files() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_folder;
};

} // namespace

TEST(LogLineFormatTest, LinesOfEachFile)
{
    const QDateTime time = at(QStringLiteral("2024-05-01 09:08:07.006"));
    struct Case {
        QString line;
        QString expected;
    };
    const Case cases[] = {
        {DiagnosticLog::formatLine(time, "ERROR", "Update", "boom"),
         "2024-05-01 09:08:07.006  [ERROR]  [Update]  boom"},
        {DiagnosticLog::formatLine(time, "NOTICE", "", "plain"),
         "2024-05-01 09:08:07.006  [NOTICE]  plain"},
        {DiagnosticLog::formatLine(time, "ERROR", "Crash", "a\nb"),
         "2024-05-01 09:08:07.006  [ERROR]  [Crash]  a\nb"},
        {ActionLog::formatLine(time, "Navigation", "go"),
         "2024-05-01 09:08:07.006  [Navigation]  go"},
        {ActionLog::formatLine(time, "", "bare"), "2024-05-01 09:08:07.006  bare"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, c.expected);
    EXPECT_EQ(DiagnosticLog::fileName("2024-05-01"), "diagnostic-2024-05-01.log");
    EXPECT_EQ(ActionLog::fileName("2024-05-01"), "action-2024-05-01.log");
}

TEST_F(DailyLogFilesTest, FacadeWritesDiagnosticAndActionFilesOfToday)
{
    AppLog::error(LogCategory::update, QStringLiteral("first"));
    AppLog::notice(LogCategory::general, QStringLiteral("second\ncontinued"));
    AppLog::action(LogCategory::navigation, QStringLiteral("went home"));
    drain();
    const QString diagnostic = QString::fromUtf8(read(DiagnosticLog::fileName(dayText(0))));
    const QStringList lines = diagnostic.split(u'\n');
    ASSERT_EQ(lines.size(), 4) << diagnostic.toStdString();
    EXPECT_TRUE(lines[0].endsWith("  [ERROR]  [Update]  first"));
    EXPECT_TRUE(lines[1].endsWith("  [NOTICE]  [General]  second"));
    EXPECT_EQ(lines[2], "continued");
    EXPECT_EQ(lines[3], "");
    EXPECT_TRUE(QString::fromUtf8(read(ActionLog::fileName(dayText(0))))
                    .endsWith("  [Navigation]  went home\n"));
}

TEST_F(DailyLogFilesTest, LineGoesToTheDayOfItsCapturedTimeAndFilesAreContinued)
{
    const QString yesterday = dayText(-1);
    const QString today = dayText(0);
    QDir().mkpath(m_folder);
    TestSupport::writeFile(m_folder + "/diagnostic-" + yesterday + ".log", "earlier\n");
    DiagnosticLog::shared().append(at(yesterday + " 23:59:59.999"), "ERROR", "", "late");
    DiagnosticLog::shared().append(at(today + " 00:00:00.000"), "ERROR", "", "early");
    drain();
    EXPECT_EQ(read("diagnostic-" + yesterday + ".log"),
              "earlier\n" + yesterday.toUtf8() + " 23:59:59.999  [ERROR]  late\n");
    EXPECT_EQ(read("diagnostic-" + today + ".log"),
              today.toUtf8() + " 00:00:00.000  [ERROR]  early\n");
}

TEST_F(DailyLogFilesTest, OpeningADayPrunesOldDiagnosticsAndOtherActionFiles)
{
    QDir().mkpath(m_folder);
    const QStringList existing = {
        "diagnostic-" + dayText(-8) + ".log",
        "diagnostic-" + dayText(-7) + ".log",
        "diagnostic-1999-x.log",
        "diagnostic-zzz.log",
        "action-" + dayText(-1) + ".log",
        "action-x.log",
        ".action-hidden.log",
        "transfer-2000-01-01.log",
        "notes.txt",
    };
    for (const QString& name : existing)
        TestSupport::writeFile(m_folder + u'/' + name, "x\n");
    TestSupport::writeFile(m_folder + "/.hidden", "x\n");
    AppLog::error(LogCategory::general, QStringLiteral("e"));
    AppLog::action(LogCategory::general, QStringLiteral("a"));
    drain();
    const QStringList expected = {
        "action-" + dayText(0) + ".log",
        "diagnostic-" + dayText(-7) + ".log",
        "diagnostic-" + dayText(0) + ".log",
        "diagnostic-zzz.log",
        "notes.txt",
        "transfer-2000-01-01.log",
    };
    QStringList remaining = files();
    remaining.removeAll(".action-hidden.log");
    remaining.removeAll(".hidden");
    EXPECT_EQ(remaining, expected);
    EXPECT_TRUE(QFile::exists(m_folder + "/.action-hidden.log"));
}

TEST_F(DailyLogFilesTest, RingKeepsTheLastThirtyActions)
{
    for (int i = 1; i <= 31; ++i)
        AppLog::action(LogCategory::panel, QString::number(i));
    drain();
    const QStringList recent = ActionLog::shared().recent();
    ASSERT_EQ(recent.size(), 30);
    EXPECT_TRUE(recent.first().endsWith("  [Panel]  2"));
    EXPECT_TRUE(recent.last().endsWith("  [Panel]  31"));
}

TEST_F(DailyLogFilesTest, WithoutALogFolderCallsReturnAndWriteNothing)
{
    LogFolder::setOverride(QStringLiteral(""));
    AppLog::error(LogCategory::general, QStringLiteral("lost"));
    AppLog::action(LogCategory::general, QStringLiteral("lost"));
    drain();
    EXPECT_FALSE(QDir(m_folder).exists());
    // The next line with a folder again is written.
    LogFolder::setOverride(m_folder);
    AppLog::error(LogCategory::general, QStringLiteral("kept"));
    drain();
    EXPECT_TRUE(read(DiagnosticLog::fileName(dayText(0))).endsWith("[General]  kept\n"));
}
