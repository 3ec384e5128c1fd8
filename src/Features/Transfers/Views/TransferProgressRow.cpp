/*
 * Shows one transfer job as a small block of labels, a progress bar and a cancel button. The
 * constructor creates all the widgets, and refresh() alone fills in the changing ones from a
 * TransferRowState computed from the job. Signals of the job and of its progress all lead to
 * scheduleRefresh(), which merges them into one refresh() on the next turn of the event loop.
 * Cancelling goes out through the callback; the row changes only when the job then reports a new
 * state.
 */
#include "Features/Transfers/Views/TransferProgressRow.h"

#include "Common/UI/ElidedLabel.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Support/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// QProgressBar counts in whole numbers, so a fraction is shown in thousandths: 0.256 becomes step
// 256.
constexpr int barSteps = 1000;

// Labels made here take their text literally, so a name containing something like <b> is not read
// as markup. The label has no parent until a layout adopts it.
QLabel* plainLabel(TextStyle::Style style, TextStyle::Level level,
                   std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    TextStyle::apply(*label, style, level, weight);
    return label;
}

} // namespace

TransferProgressRow::TransferProgressRow(TransferJob* job, int spacing,
                                         std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_job(job)
{
    auto* parts = new QVBoxLayout(this);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_kind = plainLabel(TextStyle::Style::subheadline, TextStyle::Level::primary, QFont::DemiBold);
    m_waiting = plainLabel(TextStyle::Style::caption, TextStyle::Level::secondary);
    m_waiting->setText(L10n::text("transfer.queue.waiting"));
    m_cancel = new QPushButton;
    // Inside a dialog a push button is auto-default and could be triggered by Return; a cancel
    // button must not be.
    m_cancel->setAutoDefault(false);
    m_cancel->setFont(TextStyle::font(TextStyle::Style::caption, m_cancel->font()));
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    header->addWidget(m_kind, 0, Qt::AlignVCenter);
    header->addWidget(m_waiting, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_cancel, 0, Qt::AlignVCenter);
    parts->addLayout(header);

    m_title = new ElidedLabel;
    m_title->setElideMode(Qt::ElideMiddle);
    TextStyle::apply(*m_title, TextStyle::Style::subheadline);
    parts->addWidget(m_title);

    auto* progressPart = new QVBoxLayout;
    progressPart->setSpacing(2);
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(8);
    progressPart->addWidget(m_bar);
    m_preparing = plainLabel(TextStyle::Style::caption, TextStyle::Level::secondary);
    m_preparing->setText(L10n::text("transfer.preparing"));
    progressPart->addWidget(m_preparing);
    m_fileLine = new QWidget;
    auto* fileLine = new QHBoxLayout(m_fileLine);
    fileLine->setContentsMargins(0, 0, 0, 0);
    fileLine->setSpacing(6);
    m_fileName = new ElidedLabel;
    m_fileName->setElideMode(Qt::ElideMiddle);
    TextStyle::apply(*m_fileName, TextStyle::Style::caption, TextStyle::Level::secondary);
    m_counts = plainLabel(TextStyle::Style::caption, TextStyle::Level::secondary);
    m_percent =
        plainLabel(TextStyle::Style::subheadline, TextStyle::Level::primary, QFont::DemiBold);
    // Only the file name stretches, and it elides in the middle when space runs out, so the counts
    // and the percentage keep their full width.
    fileLine->addWidget(m_fileName, 1, Qt::AlignVCenter);
    fileLine->addWidget(m_counts, 0, Qt::AlignVCenter);
    m_percent->setObjectName(QStringLiteral("percent"));
    fileLine->addWidget(m_percent, 0, Qt::AlignVCenter);
    progressPart->addWidget(m_fileLine);
    m_bytesLine = plainLabel(TextStyle::Style::caption, TextStyle::Level::secondary);
    m_bytesLine->setObjectName(QStringLiteral("bytesLine"));
    progressPart->addWidget(m_bytesLine);
    parts->addLayout(progressPart);

    if (job) {
        connect(job, &TransferJob::stateChanged, this, &TransferProgressRow::scheduleRefresh);
        // The progress object is read once here, so the row keeps following this one for its whole
        // life.
        FileTransferProgress* progress = job->progress();
        for (auto signal :
             {&FileTransferProgress::currentFileNameChanged,
              &FileTransferProgress::completedChanged, &FileTransferProgress::totalChanged,
              &FileTransferProgress::isCancelledChanged, &FileTransferProgress::isPreparingChanged,
              &FileTransferProgress::fractionChanged, &FileTransferProgress::bytesChanged})
            connect(progress, signal, this, &TransferProgressRow::scheduleRefresh);
    }
    // The first state is drawn at once so the row never shows an unfilled frame.
    m_state.bar = TransferRowState::Bar::indeterminate;
    refresh();
}

// The flag stays set from the first signal until refresh() runs, so ten signals in one turn start
// a single timer. The timer is bound to this row and does not fire once the row is destroyed.
void TransferProgressRow::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &TransferProgressRow::refresh);
}

void TransferProgressRow::refresh()
{
    // Reset before the early returns, so that a later signal can schedule again even if this pass
    // changes nothing.
    m_refreshPending = false;
    // The job may be destroyed between the signal and the timer; the row then keeps its last
    // contents.
    if (!m_job)
        return;
    const TransferRowState next = TransferRowState::of(*m_job);
    // Many signals do not alter what is displayed, and comparing whole states spares the widgets
    // and the layout that work.
    if (next == m_state)
        return;
    // Stored before the widgets are filled, since they read from m_state, which state() also
    // returns.
    m_state = next;
    m_kind->setText(m_state.kindLabel);
    m_waiting->setVisible(m_state.showsWaiting);
    m_cancel->setText(m_state.cancelTitle);
    m_cancel->setEnabled(m_state.cancelEnabled);
    m_title->setText(m_state.title);
    switch (m_state.bar) {
    case TransferRowState::Bar::empty:
        m_bar->setRange(0, barSteps);
        m_bar->setValue(0);
        break;
    case TransferRowState::Bar::indeterminate:
        // A range of 0 to 0 puts QProgressBar into its busy display, which is why the other two
        // cases set the range again before the value.
        m_bar->setRange(0, 0);
        break;
    case TransferRowState::Bar::fraction:
        m_bar->setRange(0, barSteps);
        // The conversion cuts off, so 0.9996 gives 999 and the bar fills completely only at 1.0.
        m_bar->setValue(int(m_state.barValue * barSteps));
        break;
    }
    m_preparing->setVisible(m_state.showsPreparingNote);
    m_fileLine->setVisible(m_state.showsFileLine);
    m_fileName->setText(m_state.fileName);
    m_counts->setText(m_state.counts);
    m_percent->setText(m_state.percent);
    m_bytesLine->setText(m_state.bytesLine);
    // A hidden label takes no room in the layout, so a row without byte figures is shorter, not
    // blank at the bottom.
    m_bytesLine->setVisible(!m_state.bytesLine.isEmpty());
}
