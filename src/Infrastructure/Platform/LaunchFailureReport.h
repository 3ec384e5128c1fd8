#pragma once

#include <QString>

#include <functional>

// Where a start the user asked for failed (a program, a terminal, a file manager, the mail
// program) and why, so that no such failure passes in silence: each report is logged as an error
// and handed to the app's presenter, which shows it. Launch code reports here rather than
// returning a flag that nobody shows. Any thread; the presenter runs on the main thread.
namespace LaunchFailureReport {

// `what` did not happen because of `reason` (the desktop's or the system's own words).
using Presenter = std::function<void(const QString& what, const QString& reason)>;

void report(const QString& what, const QString& reason);

// Installs the presenter (the app's shows a message over its active window); empty removes it.
void setPresenter(Presenter presenter);

} // namespace LaunchFailureReport
