#pragma once

#include "Common/Utilities/HomeAccessState.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class UserDefaults;

// The one grant of the user's real home folder that the window needs before it shows any folder.
// The grant is kept as bookmark data under "homeAccessBookmark"; every launch turns it back into
// access (`bootstrapAccess`), and until that succeeds the window shows only the grant prompt,
// which asks the user to choose the home folder (`requestAccess`). Access once started lasts for
// the life of the process. Main thread only.
class HomeAccessManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(HomeAccessState state READ state NOTIFY stateChanged)

public:
    static inline const QString bookmarkKey = QStringLiteral("homeAccessBookmark");

    // What the manager asks of the platform and the user; the defaults start real access, the
    // view supplies the dialogs.
    struct Platform {
        // Starts access to the granted folder; false when it cannot be used.
        std::function<bool(const QUrl&)> startAccess;
        // Lets the user choose a folder, starting at the given one; nothing when cancelled.
        std::function<std::optional<QUrl>(const QUrl& start)> chooseFolder;
        // Tells the user that another folder than the expected one was chosen.
        std::function<void(const QString& title, const QString& message)> showWrongFolder;
    };

    // Stores both values; `state` is `checking`. Does no input or output.
    HomeAccessManager(UserDefaults& defaults, const QUrl& homeURL, Platform platform = {},
                      QObject* parent = nullptr);

    HomeAccessState state() const { return m_state; }
    const QUrl& homeURL() const { return m_homeURL; }
    // The dialogs are the view's; set them before the first `requestAccess`.
    void setPrompts(std::function<std::optional<QUrl>(const QUrl&)> chooseFolder,
                    std::function<void(const QString&, const QString&)> showWrongFolder);

    // Turns the stored grant into access; ends `granted` or `needsGrant`. A stale grant is
    // refreshed. Never fails.
    void bootstrapAccess();
    // Asks the user for the home folder; a wrong folder is refused with a message and nothing is
    // stored. May end `granted`.
    void requestAccess();
    // Stores the grant of the accepted `url` and starts access; a grant that cannot be made is
    // logged and changes nothing.
    void grant(const QUrl& url);

signals:
    void stateChanged();

private:
    void setState(HomeAccessState state);

    UserDefaults& m_defaults;
    QUrl m_homeURL;
    Platform m_platform;
    HomeAccessState m_state = HomeAccessState::checking;
};
