#pragma once

#include <QPointer>
#include <QScrollArea>

class TransferCenter;
class TransferJobListView;

// The right sidebar's queue tab: the queue's jobs in a scrolling list with the same rows as the
// progress window, or a tray and "transfer.queue.empty" while the queue is idle. It opens and
// closes nothing; cancels go to the centre. Main thread.
class TransferQueueSection : public QScrollArea {
    Q_OBJECT
public:
    explicit TransferQueueSection(TransferCenter* center, QWidget* parent = nullptr);

    bool isShowingEmptyState() const;
    TransferJobListView* list() const { return m_list; }

private:
    void follow();

    QPointer<TransferCenter> m_center;
    QWidget* m_emptyState = nullptr;
    TransferJobListView* m_list = nullptr;
};
