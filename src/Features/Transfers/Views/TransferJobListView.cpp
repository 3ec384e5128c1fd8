/*
 * Keeps a column of job rows in step with the transfer centre. Every change of the job list runs
 * one full rebuild, which empties the layout, reuses rows by job id, drops the rows left over and
 * lays everything out again.
 */
#include "Features/Transfers/Views/TransferJobListView.h"

#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TransferJob.h"
#include "Features/Transfers/Views/TransferProgressRow.h"

#include <QFrame>
#include <QVBoxLayout>

TransferJobListView::TransferJobListView(TransferCenter* center, Metrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_center(center)
    , m_metrics(metrics)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(metrics.margins);
    m_layout->setSpacing(metrics.entrySpacing);
    if (center)
        connect(center, &TransferCenter::jobsChanged, this, &TransferJobListView::rebuild);
    rebuild();
}

void TransferJobListView::rebuild()
{
    // Deleting a layout item leaves its widget alive, so the rows survive this and can be added
    // again below.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    qDeleteAll(m_dividers);
    m_dividers.clear();

    const QList<TransferJob*> jobs = m_center ? m_center->jobs() : QList<TransferJob*>();
    QHash<QUuid, TransferProgressRow*> kept;
    m_order.clear();
    for (TransferJob* job : jobs) {
        // Taking reused rows out of m_rows leaves only the rows of vanished jobs there. With rows
        // A, B, C and jobs B, D, B is taken, D is created, and A and C remain to be removed.
        TransferProgressRow* row = m_rows.take(job->id());
        if (!row) {
            row = new TransferProgressRow(
                job, m_metrics.rowSpacing,
                [center = m_center, id = job->id()] {
                    if (center)
                        center->cancel(id);
                },
                this);
        }
        kept.insert(job->id(), row);
        m_order << row;
    }
    // A row may be going because its own cancel button was pressed: it goes after the press.
    for (TransferProgressRow* gone : std::as_const(m_rows)) {
        // Hidden at once because the row stays a child of this widget, though outside the layout,
        // until the deferred delete runs.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;

    for (qsizetype i = 0; i < m_order.size(); ++i) {
        m_layout->addWidget(m_order.at(i));
        if (i + 1 == m_order.size())
            break;
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        m_dividers << divider;
        m_layout->addWidget(divider);
    }
    m_layout->addStretch(1);
    m_dividerCount = int(m_dividers.size());
}
