#pragma once

#include "Features/Preview/ViewModels/AudioPlayer.h"

#include <QUrl>

#include <memory>

class QWidget;

// The PDF, video and audio previews, from the media library loaded the first time one is asked
// for (or by preload()). When the library cannot be loaded, each maker returns nothing and the
// reason is logged once.
namespace MediaPreviews {

// Main thread only.
QWidget* makePdfView(const QUrl& url, QWidget* parent);
QWidget* makeVideoView(const QUrl& url, QWidget* parent);
std::unique_ptr<AudioPlayer> makeAudioPlayer(const QUrl& url);

// Loads the library now, so that the first preview finds it ready; blocking, call it off the main
// thread. Any thread.
void preload();

} // namespace MediaPreviews
