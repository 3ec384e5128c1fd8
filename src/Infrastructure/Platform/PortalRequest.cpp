#include "Infrastructure/Platform/PortalRequest.h"

#include <QDBusServiceWatcher>
#include <QRandomGenerator>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

PortalRequest::PortalRequest(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_token(QStringLiteral("tessaplume%1").arg(QRandomGenerator::global()->generate()))
    , m_portalWatcher(std::make_unique<QDBusServiceWatcher>(
          service, bus, QDBusServiceWatcher::WatchForUnregistration))
{
    connect(m_portalWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { receive(ended, {}); });
    // The path the portal answers on: its sender's unique name without the colon, dots as
    // underscores, then the token.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    listen(objectPath + QStringLiteral("/request/") + sender + u'/' + m_token);
}

PortalRequest::~PortalRequest()
{
    stopListening();
}

void PortalRequest::follow(const QDBusObjectPath& handle)
{
    if (m_answered || handle.path() == m_path || handle.path().isEmpty())
        return;
    stopListening();
    listen(handle.path());
}

void PortalRequest::fail()
{
    receive(ended, {});
}

void PortalRequest::receive(uint response, const QVariantMap& results)
{
    if (m_answered)
        return;
    m_answered = true;
    stopListening();
    emit answered(response, results);
}

void PortalRequest::listen(const QString& path)
{
    m_path = path;
    m_bus.connect(service, m_path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(receive(uint, QVariantMap)));
}

void PortalRequest::stopListening()
{
    if (m_path.isEmpty())
        return;
    m_bus.disconnect(service, m_path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(receive(uint, QVariantMap)));
    m_path.clear();
}
