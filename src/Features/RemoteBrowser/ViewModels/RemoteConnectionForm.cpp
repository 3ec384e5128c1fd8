/*
 * Converts between the connection editor's text fields and stored connection records. Creating and
 * editing both trim the identifying fields, store empty optional texts as missing and keep the S3
 * values only for the S3 protocol. The password goes to the keychain, while the record holds the
 * account name that leads to it. Both then save the context and post the change notification, and
 * failures on the way are logged rather than thrown.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteConnectionForm.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/RemoteConnection.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

// The reverse of the value_or calls in `of`: a missing value is shown as empty text and becomes
// missing again on saving.
std::optional<QString> nilWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Needs a real exception, since rethrowing a null pointer is undefined. Anything not derived from
// std::exception offers no text and is logged as "unknown error".
void logFailure(const QString& prefix, std::exception_ptr error)
{
    QString text = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    AppLog::error(LogCategory::remoteConnection, prefix + text);
}

// Does not wait for the keychain. The result arrives in the callback, which therefore keeps its
// own copy of the prefix.
void saveSecret(const QString& password, const QString& account, const QString& failurePrefix)
{
    RemoteFutureWatch::whenDone(
        KeychainHelper::save(password, account), [failurePrefix](QFuture<void> saved) {
            if (std::exception_ptr error = RemoteFutureWatch::errorOf(saved))
                logFailure(failurePrefix, error);
        });
}

// Lets no exception out, so callers still reach their notification when the save fails.
void saveContext(ModelContext& context, const QString& failurePrefix)
{
    try {
        context.save();
    } catch (...) {
        logFailure(failurePrefix, std::current_exception());
    }
}

} // namespace

RemoteConnectionForm RemoteConnectionForm::of(const RemoteConnection& connection)
{
    RemoteConnectionForm form;
    form.name = connection.name();
    form.protocolRaw = connection.protocolRaw();
    form.server = connection.server();
    form.portText = QString::number(connection.port());
    form.username = connection.username();
    form.remotePath = connection.remotePath().value_or(QString());
    form.localPath = connection.localPath().value_or(QString());
    form.note = connection.note().value_or(QString());
    // Records of other protocols are saved without a region; the default fills the field that
    // canSave requires if the user switches to S3.
    form.s3Region = connection.s3Region().value_or(QStringLiteral("us-east-1"));
    form.s3Bucket = connection.s3Bucket().value_or(QString());
    form.s3Endpoint = connection.s3Endpoint().value_or(QString());
    return form;
}

int RemoteConnectionForm::portValue() const
{
    // The pattern is tested first because toLongLong alone would also accept surrounding blanks.
    // "+22" gives 22, while " 22", "0", "70000" and a number too long for 64 bits all give the
    // protocol's default port.
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (plainNumber.match(portText).hasMatch()) {
        bool ok = false;
        const qint64 value = portText.toLongLong(&ok);
        if (ok && value >= 1 && value <= 65535)
            return int(value);
    }
    return defaultPort(protocol());
}

void RemoteConnectionForm::changeProtocol(const QString& raw)
{
    // Has to be set first, because protocol() below reads it to find the new default port.
    protocolRaw = raw;
    // Text equal to one of these counts as untouched, even if typed by hand: "22" follows the new
    // protocol, "2222" stays.
    static const QStringList defaults{QStringLiteral("22"), QStringLiteral("21"),
                                      QStringLiteral("990"), QStringLiteral("443")};
    if (portText.isEmpty() || defaults.contains(portText))
        portText = QString::number(defaultPort(protocol()));
}

bool RemoteConnectionForm::canSave() const
{
    // Blanks alone do not count as a name or user. The password is tested untrimmed, because it is
    // also stored exactly as typed.
    if (name.trimmed().isEmpty() || username.trimmed().isEmpty() || password.isEmpty())
        return false;
    if (protocol() == RemoteProtocol::s3)
        return !s3Region.trimmed().isEmpty();
    return !server.trimmed().isEmpty();
}

RemoteConnection* RemoteConnectionForm::create(ModelContext& context) const
{
    if (!canSave())
        return nullptr;
    // Existing orders 0 and 3 give the new record 4. Without records, or when the fetch throws, it
    // stays 0.
    qint64 sortOrder = 0;
    try {
        const QList<RemoteConnection*> existing = context.fetch<RemoteConnection>();
        for (const RemoteConnection* connection : existing)
            sortOrder = std::max(sortOrder, connection->sortOrder() + 1);
    } catch (...) {
    }
    const bool s3 = protocol() == RemoteProtocol::s3;
    // Goes into both the record and the keychain, so that the secret can be found from the record
    // later.
    const QString account = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto* record = context.insert(std::make_unique<RemoteConnection>(
        QUuid::createUuid(), name.trimmed(), protocolRaw, server.trimmed(), portValue(),
        username.trimmed(), account, nilWhenEmpty(remotePath), nilWhenEmpty(localPath),
        nilWhenEmpty(note), sortOrder, QDateTime::currentDateTimeUtc(),
        s3 ? std::optional<QString>(s3Region.trimmed()) : std::nullopt,
        s3 ? nilWhenEmpty(s3Bucket.trimmed()) : std::nullopt,
        s3 ? nilWhenEmpty(s3Endpoint.trimmed()) : std::nullopt));
    saveSecret(password, account, QStringLiteral("RemoteConnection create keychain save failed: "));
    saveContext(context, QStringLiteral("RemoteConnection create save failed: "));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeBookmarksDidChange);
    return record;
}

// Does not test canSave itself, so the caller has to do so first.
void RemoteConnectionForm::apply(RemoteConnection& connection, ModelContext& context) const
{
    const bool s3 = protocol() == RemoteProtocol::s3;
    connection.setName(name.trimmed());
    connection.setProtocolRaw(protocolRaw);
    connection.setServer(server.trimmed());
    connection.setPort(portValue());
    connection.setUsername(username.trimmed());
    connection.setRemotePath(nilWhenEmpty(remotePath));
    connection.setLocalPath(nilWhenEmpty(localPath));
    connection.setNote(nilWhenEmpty(note));
    // Saving under another protocol clears all three S3 values in the record; they do not come
    // back when S3 is chosen again later.
    connection.setS3Region(s3 ? std::optional<QString>(s3Region.trimmed()) : std::nullopt);
    connection.setS3Bucket(s3 ? nilWhenEmpty(s3Bucket.trimmed()) : std::nullopt);
    connection.setS3Endpoint(s3 ? nilWhenEmpty(s3Endpoint.trimmed()) : std::nullopt);
    // An empty password row leaves the stored secret as it is.
    if (!password.isEmpty())
        saveSecret(password, connection.passwordAccount(),
                   QStringLiteral("RemoteConnection edit keychain save failed: "));
    saveContext(context, QStringLiteral("RemoteConnection edit save failed: "));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeBookmarksDidChange);
}
