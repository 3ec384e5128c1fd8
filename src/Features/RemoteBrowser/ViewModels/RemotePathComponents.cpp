/*
 * Splits a remote path into cumulative folder levels, keeping real paths apart from displayed
 * names.
 */
#include "Features/RemoteBrowser/ViewModels/RemotePathComponents.h"

#include "Domain/Support/FileNameBytes.h"

QList<RemotePathComponent> remotePathComponents(const QString& currentPath)
{
    const QString path = currentPath.isEmpty() ? QStringLiteral("/") : currentPath;
    QList<RemotePathComponent> components{{QStringLiteral("/"), QStringLiteral("/")}};
    QString accumulated;
    // Empty parts are skipped, so "/var//log/" yields "/", "/var" and "/var/log".
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        accumulated += QLatin1Char('/') + piece;
        components.append({accumulated, FileNameBytes::displayed(piece)});
    }
    return components;
}
