#include "Features/Preview/Views/MediaAudioPlayer.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Preview/Views/LocalMediaSource.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

MediaAudioPlayer::MediaAudioPlayer(const QUrl& url, QObject* parent,
                                   std::function<bool()> hasOutput)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
    , m_hasOutput(hasOutput ? std::move(hasOutput) : std::function<bool()>(&hasAudioOutput))
    , m_url(url)
{
    m_player->setAudioOutput(m_output);
    auto* source = new LocalMediaSource(url, this);
    connect(source, &LocalMediaSource::ready, this, [this](const QUrl& playable) {
        m_player->setSource(playable);
        m_sourceSet = true;
        if (m_playWhenSet)
            play();
    });
    m_ticker.setInterval(200);
    connect(&m_ticker, &QTimer::timeout, this,
            [this] { report(double(m_player->position()) / 1000.0); });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this] { report(double(m_player->position()) / 1000.0); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia) {
                    m_ticker.stop();
                    report(duration());
                }
            });
    // A file the player cannot play shows no message: its length stays unknown and its times at
    // 0:00. The reason is kept in the log.
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& reason) {
                m_ticker.stop();
                AppLog::notice(LogCategory::general,
                               QStringLiteral("audio preview cannot play ")
                                   + FileNameBytes::displayed(m_url.fileName())
                                   + QStringLiteral(": ") + reason);
            });
}

MediaAudioPlayer::~MediaAudioPlayer()
{
    m_player->stop();
}

std::unique_ptr<AudioPlayer> MediaAudioPlayer::make(const QUrl& url)
{
    return std::make_unique<MediaAudioPlayer>(url);
}

bool MediaAudioPlayer::hasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void MediaAudioPlayer::play()
{
    if (!m_hasOutput()) {
        LaunchFailureReport::report(
            L10n::format(QStringLiteral("preview.audio.failed %@"),
                         {FileNameBytes::displayed(m_url.fileName())}),
            L10n::text("preview.audio.no_output"));
        return;
    }
    // Pressed before the file is open, play starts once it is.
    m_playWhenSet = !m_sourceSet;
    if (m_sourceSet) {
        m_player->play();
        m_ticker.start();
    }
}

void MediaAudioPlayer::pause()
{
    m_playWhenSet = false;
    m_player->pause();
    m_ticker.stop();
}

void MediaAudioPlayer::seek(double seconds)
{
    m_player->setPosition(qint64(seconds * 1000.0));
}

double MediaAudioPlayer::duration() const
{
    return double(m_player->duration()) / 1000.0;
}

void MediaAudioPlayer::report(double seconds)
{
    if (m_tick)
        m_tick(seconds);
}
