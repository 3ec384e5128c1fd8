/*
 * Holds the field changes of a saved server and builds a URL from them. The setters share one
 * path: the base's assign compares and stores, and the signal follows only on a change, so slots
 * already read the new value. openURL reads the protocol, server, port, user and remote path and
 * changes nothing, so stored text stays as the user entered it.
 */
#include "Domain/Models/RemoteConnection.h"

namespace {

// Spaces and tabs only: a line break in a user name is not blank padding.
QString trimSpacesAndTabs(const QString& text)
{
    // Narrows the range from both ends and copies once. For " bob " the range goes from 0..5 to
    // 1..4, giving "bob"; text made of blanks alone ends with begin == end and gives an empty
    // string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

RemoteConnection::RemoteConnection(QObject* parent)
    : PersistentModel(parent)
{
}

// Fills the members directly, so no change signal fires, and sets no QObject parent; the creator
// owns the object until a context takes it over.
RemoteConnection::RemoteConnection(
    const QUuid& id, const QString& name, const QString& protocolRaw, const QString& server,
    qint64 port, const QString& username, const QString& passwordAccount,
    const std::optional<QString>& remotePath, const std::optional<QString>& localPath,
    const std::optional<QString>& note, qint64 sortOrder, const QDateTime& createdAt,
    const std::optional<QString>& s3Region, const std::optional<QString>& s3Bucket,
    const std::optional<QString>& s3Endpoint)
    : m_id(id)
    , m_name(name)
    , m_protocolRaw(protocolRaw)
    , m_server(server)
    , m_port(port)
    , m_username(username)
    , m_passwordAccount(passwordAccount)
    , m_remotePath(remotePath)
    , m_localPath(localPath)
    , m_note(note)
    , m_sortOrder(sortOrder)
    , m_createdAt(createdAt)
    , m_s3Region(s3Region)
    , m_s3Bucket(s3Bucket)
    , m_s3Endpoint(s3Endpoint)
{
}

void RemoteConnection::setId(const QUuid& value)
{
    if (assign(m_id, value))
        emit idChanged();
}

void RemoteConnection::setName(const QString& value)
{
    // QString compares a null and an empty string as equal, so going from one to the other emits
    // nothing.
    if (assign(m_name, value))
        emit nameChanged();
}

void RemoteConnection::setProtocolRaw(const QString& value)
{
    if (assign(m_protocolRaw, value))
        emit protocolRawChanged();
}

void RemoteConnection::setServer(const QString& value)
{
    if (assign(m_server, value))
        emit serverChanged();
}

void RemoteConnection::setPort(qint64 value)
{
    if (assign(m_port, value))
        emit portChanged();
}

void RemoteConnection::setUsername(const QString& value)
{
    if (assign(m_username, value))
        emit usernameChanged();
}

void RemoteConnection::setPasswordAccount(const QString& value)
{
    if (assign(m_passwordAccount, value))
        emit passwordAccountChanged();
}

void RemoteConnection::setRemotePath(const std::optional<QString>& value)
{
    // An absent path and an empty one are different values here, so switching between them does
    // emit, although openURL treats both as no path.
    if (assign(m_remotePath, value))
        emit remotePathChanged();
}

void RemoteConnection::setLocalPath(const std::optional<QString>& value)
{
    if (assign(m_localPath, value))
        emit localPathChanged();
}

void RemoteConnection::setNote(const std::optional<QString>& value)
{
    if (assign(m_note, value))
        emit noteChanged();
}

void RemoteConnection::setSortOrder(qint64 value)
{
    if (assign(m_sortOrder, value))
        emit sortOrderChanged();
}

void RemoteConnection::setCreatedAt(const QDateTime& value)
{
    // QDateTime equality compares the moment, so the same instant given in another time zone keeps
    // the old value and emits nothing.
    if (assign(m_createdAt, value))
        emit createdAtChanged();
}

void RemoteConnection::setS3Region(const std::optional<QString>& value)
{
    if (assign(m_s3Region, value))
        emit s3RegionChanged();
}

void RemoteConnection::setS3Bucket(const std::optional<QString>& value)
{
    if (assign(m_s3Bucket, value))
        emit s3BucketChanged();
}

void RemoteConnection::setS3Endpoint(const std::optional<QString>& value)
{
    if (assign(m_s3Endpoint, value))
        emit s3EndpointChanged();
}

std::optional<QUrl> RemoteConnection::openURL() const
{
    // An unknown stored name yields sftp here, so the scheme and the default port below agree with
    // each other.
    const RemoteProtocol protocol = remoteProtocol();
    QUrl url;
    url.setScheme(rawName(protocol));
    url.setHost(m_server);
    // An sftp server on 22 gets no port in its URL, one on 2222 gets ":2222".
    if (m_port != defaultPort(protocol))
        url.setPort(m_port >= 0 && m_port <= 65535 ? int(m_port) : -2);
    const QString user = trimSpacesAndTabs(m_username);
    // A name of blanks alone counts as no user, which avoids an empty user part before the host.
    if (!user.isEmpty())
        url.setUserName(user);
    // QUrl rejects a relative path after a host, so "pub/files" becomes "/pub/files" while "/pub"
    // stays as it is.
    if (m_remotePath && !m_remotePath->isEmpty())
        url.setPath(m_remotePath->startsWith(u'/') ? *m_remotePath : u'/' + *m_remotePath);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
