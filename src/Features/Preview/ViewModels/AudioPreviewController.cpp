#include "Features/Preview/ViewModels/AudioPreviewController.h"

#include <QPointer>

#include <cmath>

AudioPreviewController::AudioPreviewController(AudioPlayerFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
}

AudioPreviewController::~AudioPreviewController()
{
    teardown();
}

void AudioPreviewController::load(const QUrl& url)
{
    teardown();
    m_player = m_factory(url);
    if (!m_player)
        return;
    m_player->setTickHandler([guard = QPointer(this)](double seconds) {
        if (guard)
            guard->handleTick(seconds);
    });
}

void AudioPreviewController::playPause()
{
    if (!m_player)
        return;
    if (m_isPlaying)
        m_player->pause();
    else
        m_player->play();
    setIsPlaying(!m_isPlaying);
}

void AudioPreviewController::seek(double seconds)
{
    if (m_player)
        m_player->seek(seconds);
    setCurrentTime(seconds);
}

void AudioPreviewController::teardown()
{
    if (m_player) {
        m_player->setTickHandler({});
        m_player->pause();
        m_player.reset();
    }
    setIsPlaying(false);
    setCurrentTime(0);
    setDuration(0);
}

void AudioPreviewController::handleTick(double seconds)
{
    setCurrentTime(seconds);
    if (m_player) {
        const double length = m_player->duration();
        if (std::isfinite(length) && length > 0)
            setDuration(length);
    }
    if (m_duration > 0 && seconds >= m_duration - 0.05) {
        setIsPlaying(false);
        if (m_player)
            m_player->seek(0);
        setCurrentTime(0);
    }
}

QString AudioPreviewController::timeString(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    const auto whole = qint64(std::round(seconds));
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

void AudioPreviewController::setIsPlaying(bool value)
{
    if (m_isPlaying == value)
        return;
    m_isPlaying = value;
    emit isPlayingChanged();
}

void AudioPreviewController::setCurrentTime(double value)
{
    if (m_currentTime == value)
        return;
    m_currentTime = value;
    emit currentTimeChanged();
}

void AudioPreviewController::setDuration(double value)
{
    if (m_duration == value)
        return;
    m_duration = value;
    emit durationChanged();
}
