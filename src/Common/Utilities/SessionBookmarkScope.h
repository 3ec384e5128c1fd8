#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Holds the access the main window started for restored folders (tab session,
// workspaces, the configured new-tab folder) until the window lets go of them all at quit.
// Main thread only.
class SessionBookmarkScope : public QObject {
    Q_OBJECT
public:
    explicit SessionBookmarkScope(QObject* parent = nullptr);
    ~SessionBookmarkScope() override;

    // True at once when `url` is already held; otherwise starts access and, when granted, holds
    // the URL until `releaseAll`. False when access is refused. O(held URLs).
    bool startAccess(const QUrl& url);

    // Stops access to every held URL and forgets them.
    void releaseAll();

    const QList<QUrl>& heldURLs() const { return m_held; }

private:
    QList<QUrl> m_held;
};
