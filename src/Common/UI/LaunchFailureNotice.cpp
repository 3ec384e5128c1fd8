#include "Common/UI/LaunchFailureNotice.h"

#include "Infrastructure/Platform/LaunchFailureReport.h"

#include <QApplication>
#include <QMessageBox>

namespace LaunchFailureNotice {

QMessageBox* show(const QString& what, const QString& reason, QWidget* parent)
{
    QWidget* window = parent ? parent->window() : QApplication::activeWindow();
    auto* box = new QMessageBox(QMessageBox::Warning, what, what, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("launchFailure"));
    // The reason is the system's or a program's text: shown as it is.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (window)
        box->setWindowModality(Qt::WindowModal);
    box->open();
    return box;
}

void install()
{
    LaunchFailureReport::setPresenter(
        [](const QString& what, const QString& reason) { show(what, reason); });
}

} // namespace LaunchFailureNotice
