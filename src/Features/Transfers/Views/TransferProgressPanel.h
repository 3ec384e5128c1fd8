#pragma once

#include <QWidget>

class TransferCenter;
class TransferJobListView;

// The floating progress panel: every job of the queue, 380 points wide, no header, no scrolling
// (its height is set by its controller). It floats over the app's windows, stays visible while
// another app is active and never takes the keyboard focus when shown. Main thread.
class TransferProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit TransferProgressPanel(TransferCenter* center, QWidget* parent = nullptr);

    TransferJobListView* list() const { return m_list; }

private:
    TransferJobListView* m_list = nullptr;
};
