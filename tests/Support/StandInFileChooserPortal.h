#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The desktop's file chooser portal (org.freedesktop.portal.FileChooser, version 3) on the test's
// own session bus (PrivateSessionBus), standing in for the machine's: it records each OpenFile
// and SaveFile call and answers it at once, on the request's object, with the answer it was
// given. It answers from a thread of its own, so that the app's blocking calls to it are
// answered too.
class StandInFileChooserPortal {
public:
    struct Answer {
        // The Response signal's code: 0 chosen, 1 cancelled; ignored when `fails`.
        uint response = 0;
        QStringList uris;
        // The method itself fails, and no request is started.
        bool fails = false;
    };

    // One call as the portal received it. "current_folder" is its bytes; "filters" is shown as
    // text, "name: kind pattern, ..." per filter, apart by "; "; "current_filter" by its name.
    struct Call {
        QString method;
        QString parentWindow;
        QString title;
        QVariantMap options;
    };

    StandInFileChooserPortal();
    ~StandInFileChooserPortal();
    StandInFileChooserPortal(const StandInFileChooserPortal&) = delete;
    StandInFileChooserPortal& operator=(const StandInFileChooserPortal&) = delete;

    // Whether it holds the portal's name on the bus.
    bool registered() const { return m_registered; }
    // How it answers the next calls.
    void setAnswer(Answer answer);
    QList<Call> calls() const;

private:
    struct Portal;
    std::unique_ptr<Portal> m_portal;
    bool m_registered = false;
};
