#pragma once

#include <QUrl>
#include <QWidget>

class QMediaPlayer;
class QSlider;
class QToolButton;

// A video file in a 16 : 9 area as wide as the inspector (the picture kept in its own shape
// inside), with a play/pause button and a position slider under it. Paused until the user plays
// it; the player stops and is released with the preview. One instance per file. Main thread only.
class VideoPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPreviewView(const QUrl& url, QWidget* parent = nullptr);
    ~VideoPreviewView() override;

    QMediaPlayer* player() const { return m_player; }

private:
    QMediaPlayer* m_player;
    QToolButton* m_playButton;
    QSlider* m_slider;
};
