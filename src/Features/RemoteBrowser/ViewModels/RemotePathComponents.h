#pragma once

#include <QList>
#include <QString>

// One chip of the remote path bar: the full path of a folder level and its text.
struct RemotePathComponent {
    QString path;
    QString displayName;
    bool operator==(const RemotePathComponent&) const = default;
};

// The root "/" and one component per non-empty piece of `currentPath` (empty counts as "/").
// Component paths never end with "/" except the root; a component's text shows a name that is not
// UTF-8 as the lists do (FileNameBytes::displayed). Pure.
QList<RemotePathComponent> remotePathComponents(const QString& currentPath);
