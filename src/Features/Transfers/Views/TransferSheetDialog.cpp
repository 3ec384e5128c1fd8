#include "Features/Transfers/Views/TransferSheetDialog.h"

#include <QVBoxLayout>

TransferSheetDialog::TransferSheetDialog(QWidget* content, std::function<void()> onDismiss,
                                         QWidget* parent)
    : QDialog(parent)
    , m_content(content)
    , m_onDismiss(std::move(onDismiss))
{
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The width is the content's; the height follows it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

void TransferSheetDialog::closeQuietly()
{
    m_onDismiss = nullptr;
    QDialog::reject();
}

void TransferSheetDialog::reject()
{
    // Reported once; the presenter then replaces or closes the sheet.
    if (std::function<void()> onDismiss = std::exchange(m_onDismiss, nullptr))
        onDismiss();
    QDialog::reject();
}
