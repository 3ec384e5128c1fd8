#include "Features/Transfers/Views/ConflictResolutionSheet.h"

#include <QCloseEvent>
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
}

void ConflictResolutionSheet::reject()
{
}

void ConflictResolutionSheet::closeEvent(QCloseEvent* event)
{
    if (result() != QDialog::Accepted)
        event->ignore();
}
