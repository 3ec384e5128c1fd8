#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class QDBusServiceWatcher;

// One request to the desktop's portal (org.freedesktop.portal.Request): its handle token, the
// object path the portal answers on, listened to before the portal is asked so that no answer is
// missed, and its one answer. Main thread only.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // The portal's answers (the Response signal's first argument).
    enum Answer : uint { success = 0, cancelled = 1, ended = 2 };

    // The portal's service, asked on `bus`.
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");

    explicit PortalRequest(const QDBusConnection& bus, QObject* parent = nullptr);
    ~PortalRequest() override;

    // The "handle_token" option of the method that starts the request.
    const QString& token() const { return m_token; }
    // Listens on the handle the portal's method returned, when it is not the one computed from
    // the token (portals before version 0.9 chose their own).
    void follow(const QDBusObjectPath& handle);
    // Ends the request without the portal's answer: its method failed.
    void fail();

signals:
    // Once: the portal's answer, or `ended` with no results when the request failed or the
    // portal left the bus.
    void answered(uint response, const QVariantMap& results);

private slots:
    void receive(uint response, const QVariantMap& results);

private:
    void listen(const QString& path);
    void stopListening();

    QDBusConnection m_bus;
    QString m_token;
    QString m_path;
    std::unique_ptr<QDBusServiceWatcher> m_portalWatcher;
    bool m_answered = false;
};
