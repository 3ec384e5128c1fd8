#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

// Says in a window what DamagedStateNotices holds: one box, "damagedStateNotice", listing every
// notice not yet said, each once. It opens over the app's active window, so that the window the
// user works in (Settings, say) stays in front, else over `fallback`; notices that arrive while it
// is open join it. It takes what is pending on the event loop's next turn, and then each notice
// as it comes. Main thread only.
class DamagedStateNoticeBox : public QObject {
    Q_OBJECT

public:
    explicit DamagedStateNoticeBox(QWidget& fallback);

    // The open box, if any.
    QMessageBox* box() const { return m_box; }

private:
    void sayPending();

    QWidget& m_fallback;
    QPointer<QMessageBox> m_box;
};
