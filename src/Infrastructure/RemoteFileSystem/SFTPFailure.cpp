/*
 * Builds the SFTP failure exception and sorts any caught exception by its dynamic type. The
 * factories fix the kind, and the kind decides how code and detail are worded in the description.
 * The static functions take any std::exception: they try SFTPFailure first, then the application's
 * own error types, and fall back to what() or the runtime type name. The closed-channel test
 * relies on the same description and type name helpers that produce the log text, so rewording
 * those can change its answer.
 */
#include "Infrastructure/RemoteFileSystem/SFTPFailure.h"

#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/AppError.h"

#include <array>
#include <typeinfo>

namespace {

QString statusName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("ok");
    case 1:
        return QStringLiteral("EOF");
    case 2:
        return QStringLiteral("no such file");
    case 3:
        return QStringLiteral("permission denied");
    case 4:
        return QStringLiteral("failure");
    case 5:
        return QStringLiteral("bad message");
    case 6:
        return QStringLiteral("no connection");
    case 7:
        return QStringLiteral("connection lost");
    case 8:
        return QStringLiteral("unsupported operation");
    default:
        return QStringLiteral("unknown(%1)").arg(code);
    }
}

QString errorDescription(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const SFTPFailure*>(&error))
        return failure->description();
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->description();
    return QString::fromUtf8(error.what());
}

} // namespace

// m_what is built by description(), which reads the other three members, so it must stay declared
// after them.
SFTPFailure::SFTPFailure(Kind kind, int code, const QString& detail)
    : m_kind(kind)
    , m_code(code)
    , m_detail(detail)
    , m_what(description().toUtf8())
{
}

SFTPFailure SFTPFailure::statusReply(int code, const QString& message)
{
    return SFTPFailure(Kind::statusReply, code, message);
}

SFTPFailure SFTPFailure::connectionClosed(const QString& detail)
{
    // The 0 only fills the field: the code is read for status replies alone, where 0 would mean
    // "ok".
    return SFTPFailure(Kind::connectionClosed, 0, detail);
}

SFTPFailure SFTPFailure::library(const QString& detail)
{
    return SFTPFailure(Kind::library, 0, detail);
}

QString SFTPFailure::typeName() const
{
    switch (m_kind) {
    case Kind::statusReply:
        return QStringLiteral("SFTPStatus");
    case Kind::connectionClosed:
        return QStringLiteral("SFTPConnectionClosed");
    case Kind::library:
        return QStringLiteral("SFTPLibraryError");
    }
    return {};
}

QString SFTPFailure::description() const
{
    switch (m_kind) {
    case Kind::statusReply:
        return formatStatus(m_code, m_detail);
    case Kind::connectionClosed:
        return m_detail.isEmpty() ? QStringLiteral("connection closed")
                                  : QStringLiteral("connection closed: ") + m_detail;
    case Kind::library:
        return m_detail;
    }
    return {};
}

const char* SFTPFailure::what() const noexcept
{
    // The bytes were encoded at construction, so nothing is allocated here; the pointer is valid
    // as long as this exception lives.
    return m_what.constData();
}

QString SFTPFailure::formatStatus(int code, const QString& message)
{
    // Code 9 with the message "x" gives "SFTP unknown(9) [code=9]: x".
    return QStringLiteral("SFTP ") + statusName(code) + QStringLiteral(" [code=")
           + QString::number(code) + QStringLiteral("]: ")
           + (message.isEmpty() ? QStringLiteral("(no server message)") : message);
}

bool SFTPFailure::isChannelClosed(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const SFTPFailure*>(&error)) {
        if (failure->kind() == Kind::connectionClosed)
            return true;
        // The code alone decides for a status reply: code 4 returns false even if the server's
        // message speaks of a closed channel. Library failures go on to the word search below.
        if (failure->kind() == Kind::statusReply)
            return failure->code() == 1 || failure->code() == 6 || failure->code() == 7;
    }
    // Already translated errors leave here, before their text could match one of the words by
    // chance.
    if (dynamic_cast<const RemoteFileSystemError*>(&error))
        return false;
    if (typeName(error).toLower().contains(QLatin1String("channelerror")))
        return true;
    // Compared with a lower-cased description, so an entry with a capital letter would never
    // match.
    static const std::array<QString, 6> closedWords = {
        QStringLiteral("channelerror"), QStringLiteral("ioonclosedchannel"),
        QStringLiteral("inputclosed"),  QStringLiteral("alreadyclosed"),
        QStringLiteral("연결이 종료"),  QStringLiteral("channel was already closed"),
    };
    const QString description = errorDescription(error).toLower();
    for (const QString& word : closedWords) {
        if (description.contains(word))
            return true;
    }
    return false;
}

QString SFTPFailure::diagnosticMessage(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const SFTPFailure*>(&error)) {
        if (failure->kind() == Kind::statusReply)
            return failure->description();
        // A status description already begins with "SFTP"; the other kinds get the prefix here, as
        // in "SFTPError: connection closed: reset".
        return QStringLiteral("SFTPError: ") + failure->description();
    }
    return errorDescription(error);
}

QString SFTPFailure::typeName(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const SFTPFailure*>(&error))
        return failure->typeName();
    if (dynamic_cast<const RemoteFileSystemError*>(&error))
        return QStringLiteral("RemoteFileSystemError");
    // Gives the dynamic type, since std::exception is polymorphic. The spelling depends on the
    // compiler and may be mangled, so isChannelClosed() searches within it instead of comparing.
    return QString::fromLatin1(typeid(error).name());
}
