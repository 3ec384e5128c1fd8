#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class QVariantAnimation;
class TransferCenter;
class TransferQueueBadge;

// The toolbar button of the transfer queue: its symbol, and over its top-trailing corner a badge
// with the number of jobs while the queue holds any. Pressing it runs `onOpen`; it changes
// nothing on the centre. The badge pops in, out and resizes with a short spring. Main thread.
class TransferQueueButton : public QToolButton {
    Q_OBJECT
public:
    TransferQueueButton(TransferCenter* center, std::function<void()> onOpen,
                        QWidget* parent = nullptr);

    // The badge text shown, or "" while there is none.
    QString badgeText() const;
    // The badge widget (hidden while the queue is idle).
    QWidget* badge() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void placeBadge();

    QPointer<TransferCenter> m_center;
    TransferQueueBadge* m_badge = nullptr;
    QVariantAnimation* m_pop = nullptr;
    bool m_shown = false;
};
