#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

// One posted notification: its name ("TessaplumeFileCopy"), the object it concerns (a boxed
// PanelID, a UUID, a command's raw value ...) and extra values.
struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// The app-wide notification centre. Observers run synchronously on the main thread, in the order
// they were added; a post from another thread is delivered on the main thread. An observer lives
// as long as its context object, or until removed.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    explicit NotificationCenter(QObject* parent = nullptr);

    // Calls `handler` for every later post of `name` while `context` exists. O(1).
    void addObserver(const QString& name, QObject* context, Handler handler);
    // Drops every observer bound to `context`. O(observers).
    void removeObservers(QObject* context);

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

private:
    struct Observer {
        QString name;
        QPointer<QObject> context;
        Handler handler;
    };
    void deliver(const Notification& notification);

    std::vector<Observer> m_observers;
};
