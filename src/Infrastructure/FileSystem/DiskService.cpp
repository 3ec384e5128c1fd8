#include "Infrastructure/FileSystem/DiskService.h"

#include "Infrastructure/FileSystem/VolumeError.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// The service's object for the block device at `device`, or the bus's error.
QDBusReply<QList<QDBusObjectPath>> resolve(const QByteArray& device)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
        QStringLiteral("org.freedesktop.UDisks2.Manager"), QStringLiteral("ResolveDevice"));
    call << QVariantMap{{QStringLiteral("path"), QString::fromLocal8Bit(device)}} << QVariantMap();
    return QDBusConnection::systemBus().call(call);
}

std::optional<QString> blockObject(const QByteArray& device)
{
    if (!device.startsWith("/dev/") || !QDBusConnection::systemBus().isConnected())
        return std::nullopt;
    const QDBusReply<QList<QDBusObjectPath>> blocks = resolve(device);
    if (!blocks.isValid() || blocks.value().isEmpty())
        return std::nullopt;
    return blocks.value().constFirst().path();
}

QVariant property(const QString& object, const QString& interface, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    const QDBusReply<QDBusVariant> reply = QDBusConnection::systemBus().call(call);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

std::optional<bool> flag(const QString& object, const QString& interface, const QString& name)
{
    const QVariant value = property(object, interface, name);
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

// The drive object of a block object; empty for a device on no drive (a loop device).
QString driveOf(const QString& block)
{
    const QString drive =
        property(block, blockInterface, QStringLiteral("Drive")).value<QDBusObjectPath>().path();
    return drive == QStringLiteral("/") ? QString() : drive;
}

void callOrThrow(const QString& object, const QString& interface, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, object, interface, method);
    call << QVariantMap();
    // Unmounting flushes the device's buffers: allow it the time that takes.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 120'000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw VolumeError(VolumeError::Case::refused, reply.errorMessage());
}

} // namespace

namespace DiskService {

QString label(const QByteArray& device)
{
    const std::optional<QString> block = blockObject(device);
    return block ? property(*block, blockInterface, QStringLiteral("IdLabel")).toString()
                 : QString();
}

std::optional<DriveTraits> driveTraits(const QByteArray& device)
{
    const std::optional<QString> block = blockObject(device);
    if (!block)
        return std::nullopt;
    DriveTraits traits;
    traits.system = flag(*block, blockInterface, QStringLiteral("HintSystem"));
    if (const QString drive = driveOf(*block); !drive.isEmpty()) {
        traits.ejectable = flag(drive, driveInterface, QStringLiteral("Ejectable"));
        traits.removable = flag(drive, driveInterface, QStringLiteral("Removable"));
    }
    return traits;
}

void unmountAndEject(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        throw VolumeError(VolumeError::Case::notEjectable);
    if (!QDBusConnection::systemBus().isConnected())
        throw VolumeError(VolumeError::Case::serviceUnavailable);
    const QDBusReply<QList<QDBusObjectPath>> blocks = resolve(device);
    if (!blocks.isValid()) {
        if (blocks.error().type() == QDBusError::ServiceUnknown)
            throw VolumeError(VolumeError::Case::serviceUnavailable);
        throw VolumeError(VolumeError::Case::refused, blocks.error().message());
    }
    if (blocks.value().isEmpty())
        throw VolumeError(VolumeError::Case::notEjectable);
    const QString block = blocks.value().constFirst().path();

    callOrThrow(block, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                QStringLiteral("Unmount"));
    const QString drive = driveOf(block);
    if (!drive.isEmpty() && flag(drive, driveInterface, QStringLiteral("Ejectable")).value_or(false))
        callOrThrow(drive, driveInterface, QStringLiteral("Eject"));
}

} // namespace DiskService
