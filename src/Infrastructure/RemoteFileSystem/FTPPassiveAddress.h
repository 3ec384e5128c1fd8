#pragma once

#include <QString>

// The address and port a server offers in its "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)"
// reply. A plain value; parsing is pure and runs on any thread.
struct FTPPassiveAddress {
    // Four decimal numbers joined with ".".
    QString ip;
    quint16 port = 0;

    bool operator==(const FTPPassiveAddress&) const = default;

    // Reads the six numbers between the first "(" and the ")" after it; pieces that are not
    // integers are dropped. Throws RemoteFileSystemError::other with "PASV parse: ",
    // "PASV fields: ", "PASV IP octet out of range: " or "PASV port byte out of range: "
    // followed by `message`.
    static FTPPassiveAddress parse(const QString& message);

    // Whether a dotted address is one a server behind NAT or on loopback reports instead of the
    // address the client reached: 0/8, 10/8, 127/8, 169.254/16, 172.16/12 and 192.168/16.
    static bool isPrivateOrUnspecified(const QString& ip);
};
