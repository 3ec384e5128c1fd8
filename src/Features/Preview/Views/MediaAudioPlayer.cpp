#include "Features/Preview/Views/MediaAudioPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

MediaAudioPlayer::MediaAudioPlayer(const QUrl& url, QObject* parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    m_player->setSource(url);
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
    m_player->play();
    m_ticker.start();
}

void MediaAudioPlayer::pause()
{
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
