#include "Domain/Support/Localization.h"
#include "Features/Preview/ViewModels/AudioPreviewController.h"
#include "Features/Preview/Views/MediaAudioPlayer.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FakePlayerLog {
    QStringList calls;
    int alive = 0;
};

class FakePlayer : public AudioPlayer {
public:
    FakePlayer(FakePlayerLog& log, double duration)
        : m_log(log)
        , m_duration(duration)
    {
        ++m_log.alive;
    }
    ~FakePlayer() override { --m_log.alive; }

    void play() override { m_log.calls << QStringLiteral("play"); }
    void pause() override { m_log.calls << QStringLiteral("pause"); }
    void seek(double seconds) override { m_log.calls << QStringLiteral("seek %1").arg(seconds); }
    double duration() const override { return m_duration; }
    void setTickHandler(TickHandler handler) override { m_tick = std::move(handler); }

    void tick(double seconds)
    {
        if (m_tick)
            m_tick(seconds);
    }

private:
    FakePlayerLog& m_log;
    double m_duration;
    TickHandler m_tick;
};

class AudioPreviewControllerTest : public ::testing::Test {
protected:
    // Declared before the controller, which tears its player down when it goes.
    FakePlayerLog log;
    double duration = 10;
    FakePlayer* last = nullptr;
    AudioPreviewController controller{[this](const QUrl&) {
        auto player = std::make_unique<FakePlayer>(log, duration);
        last = player.get();
        return player;
    }};
};

// A mono 8 kHz 16-bit WAV of `seconds` seconds of silence.
QByteArray silentWav(int seconds)
{
    const quint32 rate = 8000;
    const quint32 dataSize = rate * 2 * quint32(seconds);
    QByteArray bytes;
    const auto u32 = [&bytes](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&bytes](quint16 v) {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    };
    bytes.append("RIFF");
    u32(36 + dataSize);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(dataSize);
    bytes.append(QByteArray(int(dataSize), '\0'));
    return bytes;
}

} // namespace

TEST(AudioPreviewTimeTest, TimesReadAsMinutesAndSeconds)
{
    const std::pair<double, const char*> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-3, "0:00"},
        {-0.0, "0:00"},
        {0, "0:00"},
        {59.4, "0:59"},
        {59.5, "1:00"},
        {3725, "62:05"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(AudioPreviewController::timeString(seconds), QLatin1String(text)) << seconds;
}

TEST_F(AudioPreviewControllerTest, PlaysPausesLearnsTheLengthAndRewindsAtTheEnd)
{
    // Without a player only the position moves.
    controller.playPause();
    EXPECT_FALSE(controller.isPlaying());
    controller.seek(4);
    EXPECT_EQ(controller.currentTime(), 4);

    controller.load(QUrl::fromLocalFile(QStringLiteral("/a.wav")));
    EXPECT_EQ(controller.currentTime(), 0);
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_EQ(controller.duration(), 0);
    controller.playPause();
    EXPECT_TRUE(controller.isPlaying());
    last->tick(1);
    EXPECT_EQ(controller.duration(), 10);
    last->tick(9.9);
    EXPECT_TRUE(controller.isPlaying());
    last->tick(9.96);
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_EQ(controller.currentTime(), 0);
    EXPECT_EQ(log.calls, (QStringList{"play", "seek 0"}));

    // A second file tears the first player down before the next exists.
    controller.playPause();
    last->tick(2);
    log.calls.clear();
    controller.load(QUrl::fromLocalFile(QStringLiteral("/b.wav")));
    EXPECT_EQ(log.calls, QStringList{"pause"});
    EXPECT_EQ(log.alive, 1);
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_EQ(controller.currentTime(), 0);
    EXPECT_EQ(controller.duration(), 0);

    // An unknown length leaves the duration alone.
    duration = std::numeric_limits<double>::quiet_NaN();
    controller.load(QUrl::fromLocalFile(QStringLiteral("/c.wav")));
    last->tick(1);
    EXPECT_EQ(controller.duration(), 0);
    controller.teardown();
    EXPECT_EQ(log.alive, 0);
}

TEST(MediaAudioPlayerTest, ARealPlayerLearnsTheLengthOfAWavFile)
{
    if (!MediaAudioPlayer::hasAudioOutput())
        GTEST_SKIP() << "no audio output device on this machine, so no real playback";
    auto scratch = TestSupport::makeScratchDir();
    const QString path = scratch->path() + QStringLiteral("/tone.wav");
    TestSupport::writeFile(path, silentWav(2));
    AudioPreviewController controller(&MediaAudioPlayer::make);
    controller.load(QUrl::fromLocalFile(path));
    controller.playPause();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::abs(controller.duration() - 2.0) < 0.1; }, 20000));
    controller.teardown();
    EXPECT_FALSE(controller.isPlaying());
}

// With no sound server and no device, pressing play says so instead of doing nothing.
TEST(MediaAudioPlayerTest, PlayingWithoutASoundOutputSaysWhy)
{
    auto scratch = TestSupport::makeScratchDir();
    const QString path = scratch->path() + QStringLiteral("/tone.wav");
    TestSupport::writeFile(path, silentWav(1));
    QStringList reports;
    LaunchFailureReport::setPresenter(
        [&](const QString& what, const QString& reason) { reports << what + " | " + reason; });
    MediaAudioPlayer player(QUrl::fromLocalFile(path), nullptr, [] { return false; });
    player.play();
    LaunchFailureReport::setPresenter({});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().contains("tone.wav"));
    EXPECT_TRUE(reports.first().endsWith(L10n::text("preview.audio.no_output")));
}

// A file the player cannot play shows no message, whether it is loaded or played: the times stay
// at 0:00 and the reason goes to the log.
TEST(MediaAudioPlayerTest, AFileThePlayerCannotPlayShowsNoMessage)
{
    auto scratch = TestSupport::makeScratchDir();
    const QString path = scratch->path() + QStringLiteral("/noise.mp3");
    TestSupport::writeFile(path, QByteArray("this is no sound at all. ").repeated(800));
    QStringList reports;
    LaunchFailureReport::setPresenter(
        [&](const QString& what, const QString& reason) { reports << what + " | " + reason; });
    MediaAudioPlayer player(QUrl::fromLocalFile(path), nullptr, [] { return true; });
    player.play();
    // The media library's player, read through its properties: this suite links no media library.
    QObject* media = nullptr;
    for (QObject* child : player.children()) {
        if (child->inherits("QMediaPlayer"))
            media = child;
    }
    ASSERT_TRUE(media);
    EXPECT_TRUE(QTest::qWaitFor([&] { return media->property("error").toInt() != 0; }, 20000));
    QCoreApplication::processEvents();
    LaunchFailureReport::setPresenter({});
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(player.duration(), 0);
}
