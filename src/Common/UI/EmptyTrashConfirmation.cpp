/*
 * Opens a message box on the heap without blocking and reports the answer from its finished
 * signal. The connection owns the callback and the box deletes itself on closing, so neither
 * outlives the question.
 */
#include "Common/UI/EmptyTrashConfirmation.h"

#include "Domain/Support/Localization.h"

#include <QMessageBox>
#include <QPushButton>

namespace EmptyTrashConfirmation {

void ask(QWidget* parent, std::function<void()> onConfirmed)
{
    auto* box = new QMessageBox(QMessageBox::Warning, L10n::text("trash.empty.title"),
                                L10n::text("trash.empty.message"), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("emptyTrashConfirmation"));
    box->setTextFormat(Qt::PlainText);
    QPushButton* confirm =
        box->addButton(L10n::text("trash.empty.confirm"), QMessageBox::DestructiveRole);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, confirm, onConfirmed = std::move(onConfirmed)] {
                         // Cancelling finishes the box too, so the clicked button is compared.
                         // `onConfirmed` must hold a function, as it is called unchecked.
                         if (box->clickedButton() == confirm)
                             onConfirmed();
                     });
    box->open();
}

} // namespace EmptyTrashConfirmation
