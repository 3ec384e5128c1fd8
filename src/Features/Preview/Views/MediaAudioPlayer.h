#pragma once

#include "Features/Preview/ViewModels/AudioPlayer.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

class QAudioOutput;
class QMediaPlayer;

// The audio preview's player over QtMultimedia (GStreamer on Linux): paused at creation, position
// reports every 0.2 s while playing and one at the end of the item. Playing without any sound
// output (no sound server, no device) is reported with its reason (LaunchFailureReport) instead
// of staying silent; an item the player cannot play shows no message, only its reason in the log.
// Main thread only.
class MediaAudioPlayer : public QObject, public AudioPlayer {
    Q_OBJECT
public:
    // `hasOutput` tells whether any sound output exists; empty asks the system.
    explicit MediaAudioPlayer(const QUrl& url, QObject* parent = nullptr,
                              std::function<bool()> hasOutput = {});
    ~MediaAudioPlayer() override;

    static std::unique_ptr<AudioPlayer> make(const QUrl& url);
    // Whether the system offers any audio output at all.
    static bool hasAudioOutput();

    void play() override;
    void pause() override;
    void seek(double seconds) override;
    double duration() const override;
    void setTickHandler(TickHandler handler) override { m_tick = std::move(handler); }

private:
    void report(double seconds);

    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    QTimer m_ticker;
    TickHandler m_tick;
    std::function<bool()> m_hasOutput;
    QUrl m_url;
    bool m_sourceSet = false;
    bool m_playWhenSet = false;
};
