#include "Features/Preview/Views/AudioPreviewView.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/Localization.h"
#include "Features/Preview/ViewModels/AudioPreviewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The slider works in milliseconds; an unknown length still gives it a range.
int sliderUnits(double seconds)
{
    return int(std::lround(std::max(seconds, 0.0) * 1000.0));
}

} // namespace

AudioPreviewView::AudioPreviewView(const QUrl& url, AudioPreviewController* controller,
                                   QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_controller(controller)
    , m_button(new QToolButton(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_elapsed(new QLabel(this))
    , m_total(new QLabel(this))
{
    m_controller->setParent(this);
    m_button->setAutoRaise(true);
    m_button->setIconSize({24, 24});
    connect(m_button, &QToolButton::clicked, m_controller, &AudioPreviewController::playPause);
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int value) { m_controller->seek(value / 1000.0); });
    for (QLabel* label : {m_elapsed, m_total}) {
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
        QFont font = label->font();
        font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
        font.setStyleHint(QFont::Monospace);
        label->setFont(font);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(10);
    row->addWidget(m_button);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_slider);
    auto* times = new QHBoxLayout;
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_total);
    column->addLayout(times);
    row->addLayout(column, 1);
    for (auto signal :
         {&AudioPreviewController::isPlayingChanged, &AudioPreviewController::currentTimeChanged,
          &AudioPreviewController::durationChanged})
        connect(m_controller, signal, this, &AudioPreviewView::refresh);
    refresh();
}

AudioPreviewView::~AudioPreviewView()
{
    m_controller->teardown();
}

void AudioPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        m_controller->load(m_url);
    }
}

void AudioPreviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the screen stops the sound; coming back starts from a fresh, paused player.
    if (m_loaded && !isVisible()) {
        m_loaded = false;
        m_controller->teardown();
    }
}

void AudioPreviewView::refresh()
{
    const bool playing = m_controller->isPlaying();
    m_button->setIcon(
        SymbolIcon::icon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
    m_button->setAccessibleName(L10n::text(playing ? "preview.audio.pause" : "preview.audio.play"));
    m_button->setToolTip(m_button->accessibleName());
    const double duration = m_controller->duration();
    m_slider->setRange(0, std::max(sliderUnits(duration), 10));
    if (!m_slider->isSliderDown())
        m_slider->setValue(sliderUnits(m_controller->currentTime()));
    m_elapsed->setText(AudioPreviewController::timeString(m_controller->currentTime()));
    m_total->setText(AudioPreviewController::timeString(duration));
}

QString AudioPreviewView::elapsedText() const
{
    return m_elapsed->text();
}

QString AudioPreviewView::totalText() const
{
    return m_total->text();
}
