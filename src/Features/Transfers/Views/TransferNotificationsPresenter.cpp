/*
 * Turns the centre's pending conflicts, summaries and errors into one sheet at a time. The
 * centre's signals only schedule an evaluation, which compares the current presentation's id with
 * the shown one and swaps the sheet when they differ. The sheets' buttons call back into the
 * centre, whose next signal leads to the next evaluation, so the sheets do not drive the presenter
 * directly.
 */
#include "Features/Transfers/Views/TransferNotificationsPresenter.h"

#include "Common/Utilities/TransferCenter.h"
#include "Features/Transfers/Views/ConflictResolutionSheet.h"
#include "Features/Transfers/Views/TransferErrorView.h"
#include "Features/Transfers/Views/TransferSheetDialog.h"
#include "Features/Transfers/Views/TransferSummaryView.h"

#include <QTimer>
#include <QWidget>

namespace {

const FileTransferResolution kUnattendedAnswer{FileTransferConflictPolicy::keepBoth, true};

} // namespace

TransferNotificationsPresenter::TransferNotificationsPresenter(TransferCenter* center,
                                                               QWidget* window)
    : QObject(window)
    , m_center(center)
    , m_window(window)
{
    // The centre must not be null here, while later code allows for it being destroyed first.
    center->setConflictPresenterAvailable(true);
    for (auto signal :
         {&TransferCenter::pendingConflictChanged, &TransferCenter::pendingSummariesChanged,
          &TransferCenter::pendingErrorsChanged})
        connect(center, signal, this, &TransferNotificationsPresenter::scheduleEvaluation);
    // Run directly, not scheduled, so something already pending gets its sheet without waiting for
    // a signal.
    evaluate();
}

TransferNotificationsPresenter::~TransferNotificationsPresenter()
{
    closeSheet();
    if (!m_center)
        return;
    // The flag goes off before the answer is given, so whatever the answer sets in motion already
    // finds no presenter.
    m_center->setConflictPresenterAvailable(false);
    m_center->resolveConflict(kUnattendedAnswer);
}

// Several changes in one turn of the event loop (a summary dismissed while another arrives)
// lead to one decision, taken outside the button handler that caused them.
void TransferNotificationsPresenter::scheduleEvaluation()
{
    if (m_evaluationPending)
        return;
    m_evaluationPending = true;
    QTimer::singleShot(0, this, &TransferNotificationsPresenter::evaluate);
}

void TransferNotificationsPresenter::evaluate()
{
    // Cleared before any return, otherwise one early exit would block all later evaluations.
    m_evaluationPending = false;
    if (!m_center)
        return;
    const std::optional<TransferPresentation> presentation = m_center->currentPresentation();
    const QString id = presentation ? presentation->id() : QString();
    // The same id needs no work while its sheet lives. If the sheet was destroyed from outside,
    // the QPointer is null and the same presentation gets a new sheet.
    if (id == m_shownID && (id.isEmpty() || m_sheet))
        return;
    closeSheet();
    m_shownID = id;
    if (!presentation)
        return;
    m_sheet = makeSheet(*presentation);
    // QDialog::open returns at once, so the event loop and the transfers' signals keep running
    // under the sheet.
    m_sheet->open();
}

QDialog* TransferNotificationsPresenter::makeSheet(const TransferPresentation& presentation)
{
    // The callbacks hold this guarded pointer and not the presenter, so they stay valid if either
    // object goes before the sheet does.
    const QPointer<TransferCenter> center = m_center;
    if (const auto* prompt = std::get_if<TransferConflictPrompt>(&presentation.payload)) {
        return new ConflictResolutionSheet(
            prompt->url, prompt->remaining > 1,
            [center](const FileTransferResolution& resolution) {
                if (center)
                    center->resolveConflict(resolution);
            },
            m_window);
    }
    if (const auto* summary = std::get_if<TransferSummary>(&presentation.payload)) {
        auto close = [center] {
            if (center)
                center->dismissSummary();
        };
        auto* view = new TransferSummaryView(
            *summary,
            [center, summary = *summary] {
                if (center)
                    center->retry(summary);
            },
            close);
        // Escape is the close button's key.
        return new TransferSheetDialog(view, close, m_window);
    }
    // std::get throws for any other payload type, so a new kind of presentation needs its own
    // branch above this line.
    const auto& note = std::get<TransferNote>(presentation.payload);
    auto* view = new TransferErrorView(note.message, [center] {
        if (center)
            center->dismissError();
    });
    return new TransferSheetDialog(
        view,
        [center] {
            if (center)
                center->dismissCurrent();
        },
        m_window);
}

void TransferNotificationsPresenter::closeSheet()
{
    QDialog* sheet = m_sheet;
    // Cleared first, so anything that runs while the sheet closes already sees no sheet.
    m_sheet = nullptr;
    if (!sheet)
        return;
    if (auto* transferSheet = qobject_cast<TransferSheetDialog*>(sheet))
        transferSheet->closeQuietly();
    else
        sheet->hide();
    sheet->deleteLater();
}
