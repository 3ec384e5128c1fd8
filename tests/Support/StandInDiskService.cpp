#include "Support/StandInDiskService.h"

#include "Support/PrivateSessionBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {

const QString connectionName = QStringLiteral("tessaplume-disk-service-stand-in");
const QString serviceName = QStringLiteral("org.freedesktop.UDisks2");
const QString managerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString blockPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/stick1");
const QString drivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/Stand_In_Stick");

struct State {
    StandInDiskService::Disk disk;
    QStringList calls;
};

class ManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Manager")
public:
    ManagerAdaptor(QObject* object, State& state)
        : QDBusAbstractAdaptor(object)
        , m_state(state)
    {
    }

public slots:
    QList<QDBusObjectPath> ResolveDevice(const QVariantMap& devspec, const QVariantMap&)
    {
        const QString path = devspec.value(QStringLiteral("path")).toString();
        m_state.calls << QStringLiteral("ResolveDevice ") + path;
        if (path.toLocal8Bit() != m_state.disk.device)
            return {};
        return {QDBusObjectPath(blockPath)};
    }

private:
    State& m_state;
};

class BlockAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Block")
    Q_PROPERTY(QString IdLabel READ idLabel)
    Q_PROPERTY(QDBusObjectPath Drive READ drive)
    Q_PROPERTY(bool HintSystem READ hintSystem)
public:
    BlockAdaptor(QObject* object, State& state)
        : QDBusAbstractAdaptor(object)
        , m_state(state)
    {
    }
    QString idLabel() const { return m_state.disk.label; }
    QDBusObjectPath drive() const { return QDBusObjectPath(drivePath); }
    bool hintSystem() const { return false; }

private:
    State& m_state;
};

class FilesystemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Filesystem")
public:
    FilesystemAdaptor(QObject* object, State& state)
        : QDBusAbstractAdaptor(object)
        , m_state(state)
    {
    }

public slots:
    void Unmount(const QVariantMap&)
    {
        m_state.calls << QStringLiteral("Unmount");
        if (m_state.disk.unmount)
            m_state.disk.unmount();
    }

private:
    State& m_state;
};

class DriveAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Drive")
    Q_PROPERTY(bool Ejectable READ ejectable)
    Q_PROPERTY(bool Removable READ removable)
public:
    DriveAdaptor(QObject* object, State& state)
        : QDBusAbstractAdaptor(object)
        , m_state(state)
    {
    }
    bool ejectable() const { return true; }
    bool removable() const { return true; }

public slots:
    void Eject(const QVariantMap&) { m_state.calls << QStringLiteral("Eject"); }

private:
    State& m_state;
};

} // namespace

struct StandInDiskService::Objects {
    State state;
    QObject manager;
    QObject block;
    QObject drive;
};

StandInDiskService::StandInDiskService(Disk disk)
    : m_objects(std::make_unique<Objects>())
{
    m_objects->state.disk = std::move(disk);
    new ManagerAdaptor(&m_objects->manager, m_objects->state);
    new BlockAdaptor(&m_objects->block, m_objects->state);
    new FilesystemAdaptor(&m_objects->block, m_objects->state);
    new DriveAdaptor(&m_objects->drive, m_objects->state);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(PrivateSessionBus::address()), connectionName);
    m_registered = bus.isConnected()
                   && bus.registerObject(managerPath, &m_objects->manager,
                                         QDBusConnection::ExportAdaptors)
                   && bus.registerObject(blockPath, &m_objects->block,
                                         QDBusConnection::ExportAdaptors)
                   && bus.registerObject(drivePath, &m_objects->drive,
                                         QDBusConnection::ExportAdaptors)
                   && bus.registerService(serviceName);
}

StandInDiskService::~StandInDiskService()
{
    {
        QDBusConnection bus(connectionName);
        bus.unregisterService(serviceName);
        for (const QString& path : {managerPath, blockPath, drivePath})
            bus.unregisterObject(path);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

QStringList StandInDiskService::calls() const
{
    return m_objects->state.calls;
}

#include "StandInDiskService.moc"
