#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The app's presenter of LaunchFailureReport: a warning over the active window (object name
// "launchFailure") that says what did not start and why, shown without a loop of its own.
// Main thread.
namespace LaunchFailureNotice {

QMessageBox* show(const QString& what, const QString& reason, QWidget* parent = nullptr);

// Makes every LaunchFailureReport show this notice.
void install();

} // namespace LaunchFailureNotice
