/*
 * Builds typed remote failures and turns them into text for users and for logs. A named
 * constructor sets the case and the values that belong to it, and the rest keep their defaults.
 * The case then selects the path: localizationKey gives the template, description fills it with
 * values in the template's order, and logDescription writes an untranslated form. A new case needs
 * a branch in these three methods, and its value count must match its key's placeholders.
 */
#include "Domain/Models/RemoteFileSystemError.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <tuple>

// Private, so an error is made through the named constructors, which pair a case with its payload.
// Fields not set there stay empty, or 0 for the port, so the accessors can be read for whichever
// case.
RemoteFileSystemError::RemoteFileSystemError(Case errorCase)
    : m_case(errorCase)
{
}

RemoteFileSystemError RemoteFileSystemError::connection(const QString& message)
{
    RemoteFileSystemError error(Case::connection);
    error.m_message = message;
    return error;
}

RemoteFileSystemError RemoteFileSystemError::serverUnreachable(const QString& host, int port,
                                                               const QString& protocolName)
{
    RemoteFileSystemError error(Case::serverUnreachable);
    error.m_host = host;
    error.m_port = port;
    error.m_protocolName = protocolName;
    return error;
}

RemoteFileSystemError RemoteFileSystemError::dataChannelFailure(const QString& message)
{
    RemoteFileSystemError error(Case::dataChannelFailure);
    error.m_message = message;
    return error;
}

RemoteFileSystemError RemoteFileSystemError::hostKeyMismatch(const QString& host, int port,
                                                             const QString& stored,
                                                             const QString& presented)
{
    // Both fingerprints are plain strings, so the order of arguments matters: the pinned one
    // first, then the one the server presented.
    RemoteFileSystemError error(Case::hostKeyMismatch);
    error.m_host = host;
    error.m_port = port;
    error.m_stored = stored;
    error.m_presented = presented;
    return error;
}

RemoteFileSystemError RemoteFileSystemError::notImplemented(const QString& protocolName)
{
    RemoteFileSystemError error(Case::notImplemented);
    error.m_protocolName = protocolName;
    return error;
}

RemoteFileSystemError RemoteFileSystemError::other(const QString& message)
{
    RemoteFileSystemError error(Case::other);
    error.m_message = message;
    return error;
}

RemoteFileSystemError RemoteFileSystemError::authentication()
{
    return RemoteFileSystemError(Case::authentication);
}

RemoteFileSystemError RemoteFileSystemError::timeout()
{
    return RemoteFileSystemError(Case::timeout);
}

RemoteFileSystemError RemoteFileSystemError::targetExists(const QString& path)
{
    // The path travels in the message field, so message() returns it and description treats it
    // like other text that may name files.
    RemoteFileSystemError error(Case::targetExists);
    error.m_message = path;
    return error;
}

QString RemoteFileSystemError::localizationKey() const
{
    switch (m_case) {
    case Case::connection: return QStringLiteral("remote.error.connection %@");
    case Case::serverUnreachable: return QStringLiteral("remote.error.unreachable %@ %@ %@");
    case Case::dataChannelFailure: return QStringLiteral("remote.error.data_channel %@");
    case Case::hostKeyMismatch: return QStringLiteral("remote.error.host_key %@ %@ %@");
    case Case::notImplemented: return QStringLiteral("remote.error.not_implemented %@");
    // There is no template for this case; description therefore handles it without a lookup.
    case Case::other: return {};
    case Case::authentication: return QStringLiteral("remote.error.authentication");
    case Case::timeout: return QStringLiteral("remote.error.timeout");
    case Case::targetExists:
        return QStringLiteral("remote.error.target_exists %@");
    }
    // Reached only by a value outside the enum. The switch has no default label, which lets
    // compilers warn when a new case is left out.
    return {};
}

QString RemoteFileSystemError::description() const
{
    // The cases that share a branch have the same shape: one text value for the key's single
    // placeholder.
    switch (m_case) {
    case Case::connection:
    case Case::dataChannelFailure:
    case Case::targetExists:
        return L10n::format(localizationKey(), {FileNameBytes::displayed(m_message)});
    case Case::serverUnreachable:
        // The protocol name leads and the port comes last, as the key's values are ordered.
        return L10n::format(localizationKey(), {m_protocolName, m_host, QString::number(m_port)});
    case Case::hostKeyMismatch:
        // Host and port are joined to one value, such as "example:22", because the key has three
        // placeholders for four fields. The presented fingerprint comes before the stored one, the
        // reverse of the parameter order in hostKeyMismatch.
        return L10n::format(localizationKey(),
                            {m_host + u':' + QString::number(m_port), m_presented, m_stored});
    case Case::notImplemented: return L10n::format(localizationKey(), {m_protocolName});
    case Case::other: return FileNameBytes::displayed(m_message);
    case Case::authentication:
    // These keys have no placeholders, so the text is looked up without formatting.
    case Case::timeout: return L10n::text(localizationKey());
    }
    return m_message;
}

namespace {

// Puts text in double quotes with inner quotes and backslashes escaped, so the end of a value
// stays recognisable in a log line.
QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes must go first: a"b becomes a\"b. In the other order the backslash added for the
    // quote would itself be doubled, giving a\\"b.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

} // namespace

// Uses the raw message, without the display conversion that description applies, so a log keeps
// the text as it was stored.
QString RemoteFileSystemError::logDescription() const
{
    switch (m_case) {
    case Case::connection: return QStringLiteral("connection(%1)").arg(quoted(m_message));
    case Case::serverUnreachable:
        // The values go into one arg call, which replaces the markers in a single pass. With
        // chained calls, a host containing "%2" would have that text replaced by the next value.
        return QStringLiteral("serverUnreachable(host: %1, port: %2, protocolName: %3)")
            .arg(quoted(m_host), QString::number(m_port), quoted(m_protocolName));
    case Case::dataChannelFailure:
        return QStringLiteral("dataChannelFailure(%1)").arg(quoted(m_message));
    case Case::hostKeyMismatch:
        return QStringLiteral("hostKeyMismatch(host: %1, port: %2, stored: %3, presented: %4)")
            .arg(quoted(m_host), QString::number(m_port), quoted(m_stored), quoted(m_presented));
    case Case::notImplemented:
        return QStringLiteral("notImplemented(protocolName: %1)").arg(quoted(m_protocolName));
    case Case::other: return QStringLiteral("other(%1)").arg(quoted(m_message));
    case Case::authentication: return QStringLiteral("authentication");
    case Case::timeout: return QStringLiteral("timeout");
    case Case::targetExists:
        return QStringLiteral("targetExists(%1)").arg(quoted(m_message));
    }
    return {};
}

bool RemoteFileSystemError::operator==(const RemoteFileSystemError& other) const
{
    // Ties references, so nothing is copied, and compares payload fields whatever the case; this
    // works because unused ones hold equal defaults. A new field must be added to both lists, or
    // errors differing only in it would count as equal.
    return std::tie(m_case, m_message, m_host, m_port, m_protocolName, m_stored, m_presented)
           == std::tie(other.m_case, other.m_message, other.m_host, other.m_port,
                       other.m_protocolName, other.m_stored, other.m_presented);
}
