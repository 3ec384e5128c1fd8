#include "Support/StandInFileChooserPortal.h"

#include "Support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

const QString connectionName = QStringLiteral("tessaplume-file-chooser-portal-stand-in");
const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// One "(sa(us))" filter as text: "Images: 1 image/*".
QString filterText(const QDBusArgument& argument)
{
    QString name;
    QStringList rules;
    argument.beginStructure();
    argument >> name;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        rules << QString::number(kind) + u' ' + pattern;
    }
    argument.endArray();
    argument.endStructure();
    return name + QStringLiteral(": ") + rules.join(QStringLiteral(", "));
}

// "a(sa(us))" as text, the filters apart by "; ".
QString filtersText(const QDBusArgument& argument)
{
    QStringList filters;
    argument.beginArray();
    while (!argument.atEnd())
        filters << filterText(argument);
    argument.endArray();
    return filters.join(QStringLiteral("; "));
}

} // namespace

// The portal's parts, named so that the portal's own record may hold them.
namespace FileChooserPortalParts {

struct State {
    QMutex mutex;
    QList<StandInFileChooserPortal::Call> calls;
    StandInFileChooserPortal::Answer answer;
};

class PortalObject : public QDBusVirtualObject {
public:
    explicit PortalObject(State& state)
        : m_state(state)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QLatin1StringView("org.freedesktop.DBus.Properties")
            && message.member() == QLatin1StringView("Get") && arguments.size() == 2
            && arguments[0].toString() == chooserInterface
            && arguments[1].toString() == QLatin1StringView("version")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(3)))));
            return true;
        }
        if (message.interface() != chooserInterface || arguments.size() != 3)
            return false;
        StandInFileChooserPortal::Call call{message.member(), arguments[0].toString(),
                                            arguments[1].toString(),
                                            qdbus_cast<QVariantMap>(arguments[2])};
        if (call.options.contains(QStringLiteral("filters")))
            call.options.insert(QStringLiteral("filters"),
                                filtersText(call.options.value(QStringLiteral("filters"))
                                                .value<QDBusArgument>()));
        // The chosen filter by its name alone.
        if (call.options.contains(QStringLiteral("current_filter")))
            call.options.insert(QStringLiteral("current_filter"),
                                filterText(call.options.value(QStringLiteral("current_filter"))
                                               .value<QDBusArgument>())
                                    .section(u':', 0, 0));
        StandInFileChooserPortal::Answer answer;
        {
            QMutexLocker lock(&m_state.mutex);
            m_state.calls.append(call);
            answer = m_state.answer;
        }
        if (answer.fails) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                     QStringLiteral("the stand-in fails")));
            return true;
        }
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString handle = objectPath + QStringLiteral("/request/") + sender + u'/'
                               + call.options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        QDBusMessage response = QDBusMessage::createSignal(
            handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << answer.response
                 << QVariantMap{{QStringLiteral("uris"), QVariant(answer.uris)}};
        connection.send(response);
        return true;
    }

private:
    State& m_state;
};

} // namespace FileChooserPortalParts

struct StandInFileChooserPortal::Portal {
    FileChooserPortalParts::State state;
    QThread thread;
    // Lives on `thread` and goes with it.
    FileChooserPortalParts::PortalObject* object = nullptr;
};

StandInFileChooserPortal::StandInFileChooserPortal()
    : m_portal(std::make_unique<Portal>())
{
    m_portal->object = new FileChooserPortalParts::PortalObject(m_portal->state);
    m_portal->object->moveToThread(&m_portal->thread);
    QObject::connect(&m_portal->thread, &QThread::finished, m_portal->object,
                     &QObject::deleteLater);
    m_portal->thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromUtf8(PrivateSessionBus::address()), connectionName);
    m_registered = bus.isConnected()
                   && bus.registerVirtualObject(objectPath, m_portal->object)
                   && bus.registerService(serviceName);
}

StandInFileChooserPortal::~StandInFileChooserPortal()
{
    {
        QDBusConnection bus(connectionName);
        bus.unregisterService(serviceName);
        bus.unregisterObject(objectPath);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    m_portal->thread.quit();
    m_portal->thread.wait();
}

void StandInFileChooserPortal::setAnswer(Answer answer)
{
    QMutexLocker lock(&m_portal->state.mutex);
    m_portal->state.answer = std::move(answer);
}

QList<StandInFileChooserPortal::Call> StandInFileChooserPortal::calls() const
{
    QMutexLocker lock(&m_portal->state.mutex);
    return m_portal->state.calls;
}
