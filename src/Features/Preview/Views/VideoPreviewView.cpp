#include "Features/Preview/Views/VideoPreviewView.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/Localization.h"
#include "Features/Preview/Views/AspectRatioFrame.h"
#include "Features/Preview/Views/LocalMediaSource.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

VideoPreviewView::VideoPreviewView(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , m_player(new QMediaPlayer(this))
    , m_playButton(new QToolButton(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    auto* video = new QVideoWidget;
    video->setAspectRatioMode(Qt::KeepAspectRatio);
    m_player->setVideoOutput(video);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(new LocalMediaSource(url, this), &LocalMediaSource::ready, m_player,
            &QMediaPlayer::setSource);

    m_playButton->setAutoRaise(true);
    m_playButton->setIcon(SymbolIcon::icon(QStringLiteral("play.fill")));
    m_playButton->setAccessibleName(L10n::text("preview.audio.play"));
    connect(m_playButton, &QToolButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                const bool playing = state == QMediaPlayer::PlayingState;
                m_playButton->setIcon(SymbolIcon::icon(playing ? QStringLiteral("pause.fill")
                                                               : QStringLiteral("play.fill")));
                m_playButton->setAccessibleName(
                    L10n::text(playing ? "preview.audio.pause" : "preview.audio.play"));
            });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { m_slider->setRange(0, int(duration)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_slider->isSliderDown())
            m_slider->setValue(int(position));
    });
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int position) { m_player->setPosition(position); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AspectRatioFrame(16.0 / 9.0, video, this));
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 0, 8, 0);
    controls->addWidget(m_playButton);
    controls->addWidget(m_slider, 1);
    layout->addLayout(controls);
}

VideoPreviewView::~VideoPreviewView()
{
    // No sound goes on once the item is left.
    m_player->stop();
}
