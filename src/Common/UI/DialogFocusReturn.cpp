#include "Common/UI/DialogFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace DialogFocusReturn {

void install(QDialog& dialog, std::function<QWidget*()> fallback)
{
    QWidget* owner = dialog.parentWidget();
    if (!owner)
        return;
    QWidget* focused = QApplication::focusWidget();
    const QPointer<QWidget> previous =
        focused && focused->window() == owner->window() ? focused : nullptr;
    const auto giveBack = [owner, previous, fallback = std::move(fallback)] {
        if (QApplication::activeModalWidget())
            return;
        QWidget* target =
            previous && previous->isVisible() ? previous.get() : (fallback ? fallback() : nullptr);
        if (!target || !target->isVisible())
            return;
        // Asked even when the window seems active: the dialog's hiding may yet take that away.
        owner->window()->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    };
    // After the window system has taken in the dialog's hiding, which may leave no window active.
    QObject::connect(&dialog, &QDialog::finished, owner,
                     [owner, giveBack] { QTimer::singleShot(0, owner, giveBack); });
}

} // namespace DialogFocusReturn
