#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a program on a Linux desktop (SIGTERM at logout or shutdown, SIGHUP
// when its terminal closes, SIGINT for Ctrl+C) into a notice on the main thread, so the app can
// quit in order and save the session and settings instead of dying mid-way. The handler only
// writes the signal's number to a pipe; a second signal of the same kind ends the process the
// default way, in case the orderly quit hangs. The same signals sent to the process that stands in
// for the app (ExitRelay) arrive as the same notice. Each signal also starts the quit deadline
// (QuitDeadline). One object per process. Main thread only.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
