#include "Features/Transfers/Views/ConflictResolutionSheet.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

ConflictResolutionSheet::ConflictResolutionSheet(const QUrl& conflictingURL, bool showApplyToAll,
                                                 ConflictResolutionView::ResolveHandler onResolve,
                                                 QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ConflictResolutionView(
        conflictingURL, showApplyToAll,
        [this, onResolve = std::move(onResolve)](const FileTransferResolution& resolution) {
            if (onResolve)
                onResolve(resolution);
            accept();
        },
        this);
    layout->addWidget(m_view);
    // A quit (the File menu, a logout's SIGTERM) first closes the open dialogs; this one must let
    // it, or the app cannot end while a question waits.
    QCoreApplication::instance()->installEventFilter(this);
}

bool ConflictResolutionSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        m_quitting = true;
    return QDialog::eventFilter(watched, event);
}

void ConflictResolutionSheet::reject()
{
}

void ConflictResolutionSheet::closeEvent(QCloseEvent* event)
{
    // When the app quits unanswered, the transfer centre's end leaves the item alone.
    if (result() != QDialog::Accepted && !m_quitting)
        event->ignore();
}
