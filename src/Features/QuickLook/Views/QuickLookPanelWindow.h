#pragma once

#include "Features/QuickLook/ViewModels/QuickLookPanel.h"
#include "Features/QuickLook/Views/QuickLookItemView.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QVBoxLayout;

// The preview panel: a tool window showing one file of a list at a time with the inspector's own
// previews (pictures, PDF pages, text in any of its encodings, video and audio players, document
// thumbnails; a folder's or special file's icon), its kind and size under it. Everything is read
// and decoded off the main thread. Left and right step through the list (keys or the toolbar's
// arrows); Space, Escape and the toolbar's close button close it, whichever of its parts has the
// focus. File contents are shown as plain text, never interpreted. Main thread only.
class QuickLookPanelWindow : public QWidget, public QuickLookPanel {
    Q_OBJECT

public:
    explicit QuickLookPanelWindow(QWidget* parent = nullptr);

    bool isVisible() const override { return QWidget::isVisible(); }
    const void* source() const override { return m_source; }
    void present(const QList<QUrl>& urls, int index, const void* source) override;
    void dismiss() override { hide(); }

    int currentIndex() const { return m_index; }
    // The item on show; null before the first `present`.
    QuickLookItemView* itemView() const { return m_item; }

    QAction* closeAction() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeOver(QWidget* anchor);
    void showCurrent();
    void step(int offset);
    // True when the key steps or closes.
    bool handleKey(const QKeyEvent* event);

    QList<QUrl> m_urls;
    int m_index = 0;
    const void* m_source = nullptr;
    QLabel* m_title;
    QVBoxLayout* m_body;
    QPointer<QuickLookItemView> m_item;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_close = nullptr;
};
