#pragma once

#include <QUrl>

#include <functional>
#include <memory>

// What the audio preview needs of a media player: play, pause, seek, the item's length, and
// position reports. Implemented over the platform's media player; tests use a fake. Main thread.
class AudioPlayer {
public:
    // Called with the position in seconds: about every 0.2 s while playing, once at the end of
    // the item, and when the length becomes known.
    using TickHandler = std::function<void(double seconds)>;

    virtual ~AudioPlayer() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
    // The item's length in seconds; not finite or 0 while unknown.
    virtual double duration() const = 0;
    virtual void setTickHandler(TickHandler handler) = 0;
};

// Makes a paused player for a file.
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>(const QUrl& url)>;
