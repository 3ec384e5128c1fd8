#pragma once

#include "Domain/Models/RemoteProtocol.h"

#include <QString>

class ModelContext;
class RemoteConnection;

// The values of the connection editor and its rules: the port a save writes, the port rule on a
// change of protocol, when saving is allowed, and writing a new or an edited record (record,
// keychain secret, the "saved items changed" notification). Main thread only.
struct RemoteConnectionForm {
    QString name;
    QString protocolRaw = QStringLiteral("sftp");
    QString server;
    QString portText = QStringLiteral("22");
    QString username;
    QString password;
    QString remotePath;
    QString localPath;
    QString note;
    QString s3Region = QStringLiteral("us-east-1");
    QString s3Bucket;
    QString s3Endpoint;

    // The form of an existing record; the password is not read here (the keyring answers later).
    static RemoteConnectionForm of(const RemoteConnection& connection);

    // The protocol (unknown names count as SFTP).
    RemoteProtocol protocol() const { return remoteProtocolFromRawOrSftp(protocolRaw); }
    // The typed port when it is a plain decimal number from 1 to 65535, else the default port.
    int portValue() const;
    // Picks `raw`; a port text that is empty or a default port follows the new protocol.
    void changeProtocol(const QString& raw);
    // Name, and for S3 access key, secret and region, otherwise server, user and password.
    bool canSave() const;

    // Inserts and saves a new record after the last one (nothing when `canSave` fails), stores
    // the secret under a new account name and posts "TessaplumeBookmarksDidChange". Store and
    // keychain failures are logged; the record is returned all the same.
    RemoteConnection* create(ModelContext& context) const;
    // Copies the form into `connection` (id, account, order and creation date stay), stores a
    // typed password, saves and posts the notification.
    void apply(RemoteConnection& connection, ModelContext& context) const;
};
