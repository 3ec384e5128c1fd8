/*
 * Declares the stored record of a saved server as Qt properties, so that a store or a view can
 * read and write its fields by name and follow their signals. Values enter through the full
 * constructor, which is silent, or through the setters, which signal changes. The setters are
 * independent of each other: none validates its value or adjusts another field. Meaning is added
 * on reading, where remoteProtocol interprets the stored name and openURL combines several fields.
 */
#pragma once

#include "Domain/Models/PersistentModel.h"
#include "Domain/Models/RemoteProtocol.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// A server the user saved: protocol, address, user and options. The secret is never held here:
// it lies in the keyring under `passwordAccount`. `id` is unique in the store. Main thread only.
class RemoteConnection : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString protocolRaw READ protocolRaw WRITE setProtocolRaw NOTIFY protocolRawChanged)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(qint64 port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString passwordAccount READ passwordAccount WRITE setPasswordAccount NOTIFY
                   passwordAccountChanged)
    Q_PROPERTY(std::optional<QString> remotePath READ remotePath WRITE setRemotePath NOTIFY
                   remotePathChanged)
    Q_PROPERTY(
        std::optional<QString> localPath READ localPath WRITE setLocalPath NOTIFY localPathChanged)
    Q_PROPERTY(std::optional<QString> note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(qint64 sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(
        std::optional<QString> s3Region READ s3Region WRITE setS3Region NOTIFY s3RegionChanged)
    Q_PROPERTY(
        std::optional<QString> s3Bucket READ s3Bucket WRITE setS3Bucket NOTIFY s3BucketChanged)
    Q_PROPERTY(std::optional<QString> s3Endpoint READ s3Endpoint WRITE setS3Endpoint NOTIFY
                   s3EndpointChanged)
    Q_PROPERTY(QUrl openURL READ openURLOrEmpty)

public:
    // For the store, which fills every field from the row; the fields start empty.
    Q_INVOKABLE explicit RemoteConnection(QObject* parent = nullptr);
    // Several neighbouring parameters share a type, so the compiler does not notice swapped
    // arguments: name, protocolRaw and server are plain strings in a row, as are the three
    // optional paths and note, and the three S3 values.
    RemoteConnection(const QUuid& id, const QString& name, const QString& protocolRaw,
                     const QString& server, qint64 port, const QString& username,
                     const QString& passwordAccount, const std::optional<QString>& remotePath,
                     const std::optional<QString>& localPath, const std::optional<QString>& note,
                     qint64 sortOrder, const QDateTime& createdAt,
                     const std::optional<QString>& s3Region, const std::optional<QString>& s3Bucket,
                     const std::optional<QString>& s3Endpoint);

    // The getters return copies, so a value taken earlier does not follow later changes.
    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    QString protocolRaw() const { return m_protocolRaw; }
    QString server() const { return m_server; }
    qint64 port() const { return m_port; }
    QString username() const { return m_username; }
    QString passwordAccount() const { return m_passwordAccount; }
    std::optional<QString> remotePath() const { return m_remotePath; }
    std::optional<QString> localPath() const { return m_localPath; }
    std::optional<QString> note() const { return m_note; }
    qint64 sortOrder() const { return m_sortOrder; }
    QDateTime createdAt() const { return m_createdAt; }
    std::optional<QString> s3Region() const { return m_s3Region; }
    std::optional<QString> s3Bucket() const { return m_s3Bucket; }
    std::optional<QString> s3Endpoint() const { return m_s3Endpoint; }

    void setId(const QUuid& value);
    void setName(const QString& value);
    // Leaves the port alone. A server changed from sftp on 22 to ftp keeps 22, which is not ftp's
    // default 21, so its URL then shows ":22"; a caller that wants the new default sets the port
    // too.
    void setProtocolRaw(const QString& value);
    void setServer(const QString& value);
    // Accepts the full 64-bit range; the value is examined when openURL builds the URL.
    void setPort(qint64 value);
    void setUsername(const QString& value);
    // Changes the account name held here and touches no keyring entry, so a caller that renames
    // the account must take care of the secret itself.
    void setPasswordAccount(const QString& value);
    void setRemotePath(const std::optional<QString>& value);
    void setLocalPath(const std::optional<QString>& value);
    void setNote(const std::optional<QString>& value);
    void setSortOrder(qint64 value);
    void setCreatedAt(const QDateTime& value);
    void setS3Region(const std::optional<QString>& value);
    void setS3Bucket(const std::optional<QString>& value);
    void setS3Endpoint(const std::optional<QString>& value);

    // The stored protocol; a name that matches no protocol counts as sftp.
    RemoteProtocol remoteProtocol() const { return remoteProtocolFromRawOrSftp(m_protocolRaw); }

    // A URL naming the connection (scheme, trimmed user, host, a port only when it is not the
    // protocol's default, the remote path with a leading "/"), or none when those parts form no
    // valid URL. Computed on each call.
    std::optional<QUrl> openURL() const;
    // Gives the property a plain QUrl; a missing URL arrives there as an empty one, which callers
    // can test with isEmpty.
    QUrl openURLOrEmpty() const { return openURL().value_or(QUrl()); }

signals:
    // These fire after the member was stored, and a slot that writes the same value back causes no
    // second signal, so two-way bindings settle.
    void idChanged();
    void nameChanged();
    void protocolRawChanged();
    void serverChanged();
    void portChanged();
    void usernameChanged();
    void passwordAccountChanged();
    void remotePathChanged();
    void localPathChanged();
    void noteChanged();
    void sortOrderChanged();
    void createdAtChanged();
    void s3RegionChanged();
    void s3BucketChanged();
    void s3EndpointChanged();

private:
    QUuid m_id;
    QString m_name;
    // Kept as text rather than as the enum, so a name this program does not know survives loading
    // and saving unchanged even though it is treated as sftp.
    QString m_protocolRaw;
    QString m_server;
    // Starts at 0, which is the default port of no protocol, so it must be set before the URL is
    // meaningful.
    qint64 m_port = 0;
    QString m_username;
    QString m_passwordAccount;
    // Absent and empty are distinct for the three optionals from here on; code that means "nothing
    // entered" has to handle both, as openURL does for the remote path.
    std::optional<QString> m_remotePath;
    std::optional<QString> m_localPath;
    std::optional<QString> m_note;
    // Just a number to this class, which neither keeps it unique nor renumbers other connections.
    qint64 m_sortOrder = 0;
    QDateTime m_createdAt;
    // The three S3 values play no part in openURL, so changing them leaves the URL as it was.
    std::optional<QString> m_s3Region;
    std::optional<QString> m_s3Bucket;
    std::optional<QString> m_s3Endpoint;
};
