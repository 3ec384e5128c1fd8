#pragma once

#include <QUrl>
#include <QWidget>

class AudioPreviewController;
class QLabel;
class QSlider;
class QToolButton;

// The controls of the audio preview: play/pause, a position slider, and the elapsed and total
// times under it. Loads its file when it appears and tears its player down when it goes away.
// One instance per file, each with a controller of its own. Main thread only.
class AudioPreviewView : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `controller`.
    AudioPreviewView(const QUrl& url, AudioPreviewController* controller,
                     QWidget* parent = nullptr);
    ~AudioPreviewView() override;

    AudioPreviewController* controller() const { return m_controller; }
    QString elapsedText() const;
    QString totalText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    QUrl m_url;
    AudioPreviewController* m_controller;
    QToolButton* m_button;
    QSlider* m_slider;
    QLabel* m_elapsed;
    QLabel* m_total;
    bool m_loaded = false;
};
