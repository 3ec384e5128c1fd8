#pragma once

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;
class TransferCenter;
class TransferProgressRow;

// The jobs of the transfer queue in the centre's order (running first), one row each, with a
// divider between two rows and none after the last. Each row's cancel reaches the centre for its
// job. Rows of jobs that stay are kept across changes of the list. Main thread.
class TransferJobListView : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        // Between one entry (row or divider) and the next.
        int entrySpacing = 8;
        // Between the three parts of a row.
        int rowSpacing = 4;
        QMargins margins;
    };

    TransferJobListView(TransferCenter* center, Metrics metrics, QWidget* parent = nullptr);

    // The rows in the order shown.
    QList<TransferProgressRow*> rows() const { return m_order; }
    int dividerCount() const { return m_dividerCount; }

private:
    void rebuild();

    QPointer<TransferCenter> m_center;
    Metrics m_metrics;
    QVBoxLayout* m_layout = nullptr;
    QHash<QUuid, TransferProgressRow*> m_rows;
    QList<TransferProgressRow*> m_order;
    QList<QWidget*> m_dividers;
    int m_dividerCount = 0;
};
