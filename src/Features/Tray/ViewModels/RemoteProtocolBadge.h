#pragma once

#include <QString>

// How the menu-bar popover marks a saved connection's protocol: a symbol and a short fixed label
// (not localised). A stored protocol text that names no protocol is shown as SFTP. Pure.
struct RemoteProtocolBadge {
    QString symbol;
    QString label;

    static RemoteProtocolBadge forProtocolRaw(const QString& protocolRaw);

    bool operator==(const RemoteProtocolBadge&) const = default;
};
