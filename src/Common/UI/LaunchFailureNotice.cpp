#include "Common/UI/LaunchFailureNotice.h"

#include "Infrastructure/Platform/LaunchFailureReport.h"

#include <QApplication>
#include <QMessageBox>

namespace LaunchFailureNotice {

QMessageBox* show(const QString& what, const QString& reason, QWidget* parent)
{
    QWidget* window = parent ? parent->window() : QApplication::activeWindow();
    // The window manager cuts a long title short ("Could not star… in a terminal"): the title
    // names the app, as the app's other notices do, and the text says what failed.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessaplume"), what,
                                QMessageBox::Ok, window);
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
