#pragma once

#include "Features/Preview/ViewModels/AudioPlayer.h"

#include <QObject>

// The state of the audio preview's controls over one player: playing or not, the position and
// the length (learned from position reports). At the end of the item it rewinds and stops.
// Main thread only.
class AudioPreviewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
public:
    explicit AudioPreviewController(AudioPlayerFactory factory, QObject* parent = nullptr);
    ~AudioPreviewController() override;

    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool hasPlayer() const { return m_player != nullptr; }

    // Tears down, then makes a paused player for the file.
    void load(const QUrl& url);
    // Nothing without a player; otherwise starts or pauses and flips `isPlaying`.
    void playPause();
    // Moves the player (when there is one) and `currentTime` there.
    void seek(double seconds);
    // Stops and releases the player; every field back to its start.
    void teardown();

    // "m:ss" of whole seconds (halves away from zero); "0:00" for anything not finite or below 0.
    static QString timeString(double seconds);

signals:
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();

private:
    void handleTick(double seconds);
    void setIsPlaying(bool value);
    void setCurrentTime(double value);
    void setDuration(double value);

    AudioPlayerFactory m_factory;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
};
