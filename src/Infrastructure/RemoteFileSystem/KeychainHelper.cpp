/*
 * Turns the keychain library's signal-based jobs into futures. A call that names an account starts
 * a promise, shares it with the job's finished handler and returns the future at once; the handler
 * later stores a result or an exception and finishes the promise. A load that finds no item takes
 * one more asynchronous step, asking whether a locked item exists before it reports absence. Calls
 * with an empty account get an already finished future and start no job.
 */
#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"

#include "Infrastructure/RemoteFileSystem/KeychainError.h"
#include "Infrastructure/RemoteFileSystem/SecretServiceLockedItem.h"

#include <QPromise>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// The job deletes itself after finishing, so callers must not delete it or keep the pointer. With
// the insecure fallback off, a missing keychain ends in an error instead of a plain-text store.
template <typename Job> Job* makeJob()
{
    auto* job = new Job(QString::fromLatin1(KeychainHelper::serviceName));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    return job;
}

// Deletes the account's item; `done` gets the job's error (EntryNotFound included) and text.
template <typename Done> void deleteItem(const QString& account, Done done)
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>();
    job->setKey(account);
    // Connected before start() so that the end cannot be missed. The job is also the context
    // object, so the connection goes away with it.
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
        done(finished->error(), finished->errorString());
    });
    job->start();
}

template <typename T> QFuture<T> finishedFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    // The result has to go in before finish(); one added afterwards would be ignored.
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

namespace KeychainHelper {

QFuture<void> save(const QString& password, const QString& account)
{
    if (account.isEmpty())
        return finishedFuture();
    // QPromise can be moved but not copied; the shared pointer lets the handler keep it alive
    // after this function has returned.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (password.isEmpty()) {
        deleteItem(account, [promise](QKeychain::Error error, const QString& detail) {
            if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
                promise->setException(
                    std::make_exception_ptr(KeychainError::deleteFailed(int(error), detail)));
            // Needed after an exception too: setException() alone does not finish the future.
            promise->finish();
        });
        return future;
    }
    // Writing replaces the item in one step; deleting first would lose the old secret whenever
    // the write then fails.
    auto* job = makeJob<QKeychain::WritePasswordJob>();
    job->setKey(account);
    job->setBinaryData(password.toUtf8());
    QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* written) {
        if (written->error() != QKeychain::NoError)
            promise->setException(std::make_exception_ptr(
                KeychainError::saveFailed(int(written->error()), written->errorString())));
        promise->finish();
    });
    job->start();
    return future;
}

QFuture<std::optional<QString>> load(const QString& account)
{
    if (account.isEmpty())
        return finishedFuture<std::optional<QString>>(std::nullopt);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    auto* job = makeJob<QKeychain::ReadPasswordJob>();
    job->setKey(account);
    QObject::connect(
        job, &QKeychain::Job::finished, job, [promise, account](QKeychain::Job* finished) {
            std::optional<QString> secret;
            if (finished->error() == QKeychain::NoError) {
                const QByteArray bytes =
                    static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
                // Stateless makes a sequence cut off at the end of the data an error at once,
                // instead of holding it back for more input.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                // decode() converts when its result becomes a QString, so with `auto` here the
                // error check below would run before any decoding.
                const QString text = decoder.decode(bytes);
                if (decoder.hasError()) {
                    // The job itself succeeded, so the status passed on is that of NoError and the
                    // detail carries the reason.
                    promise->setException(std::make_exception_ptr(KeychainError::readFailed(
                        int(finished->error()), QStringLiteral("not UTF-8 text"))));
                    promise->finish();
                    return;
                }
                secret = text;
            } else if (finished->error() != QKeychain::EntryNotFound) {
                // Told apart from a missing item: the caller must not go on without the secret.
                promise->setException(std::make_exception_ptr(
                    KeychainError::readFailed(int(finished->error()), finished->errorString())));
                promise->finish();
                return;
            } else {
                // A dismissed unlock prompt also ends as "not found"; an item that sits in a locked
                // collection was not read, and going on without it would send an empty password.
                const int status = int(finished->error());
                // The status was copied beforehand because the job may be gone when this answer
                // arrives. The captured promise keeps the load pending until then.
                SecretServiceLockedItem::exists(
                    {{QStringLiteral("server"), QString::fromLatin1(serviceName)},
                     {QStringLiteral("user"), account}})
                    .then([promise, status](bool locked) {
                        if (locked)
                            promise->setException(std::make_exception_ptr(KeychainError::readFailed(
                                status, QStringLiteral("the keyring is locked"))));
                        else
                            promise->addResult(std::optional<QString>());
                        promise->finish();
                    });
                return;
            }
            // Reached after a successful read alone, so a stored empty text gives a present but
            // empty string, unlike a missing item.
            promise->addResult(secret);
            promise->finish();
        });
    job->start();
    return future;
}

QFuture<void> remove(const QString& account)
{
    if (account.isEmpty())
        return finishedFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Every outcome finishes the future alike, so its end does not prove that the item is gone.
    deleteItem(account, [promise](QKeychain::Error, const QString&) { promise->finish(); });
    return future;
}

} // namespace KeychainHelper
