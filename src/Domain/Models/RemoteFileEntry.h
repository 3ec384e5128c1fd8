#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One entry of a remote folder listing, as every remote client (FTP/FTPS, S3, SFTP) reports it.
// A plain value that may cross threads. Identified by `path`: a browser's selection is a set of
// paths. Equality and hashing take all five fields, so a changed size or date is a different value
// with the same identity.
struct RemoteFileEntry {
    // Full remote path, as the client uses it in later operations.
    QString path;
    // The last path component, shown in the listing.
    QString name;
    // A folder (for S3: a common key prefix).
    bool isDirectory = false;
    // Byte count, when the server reports one.
    std::optional<qint64> size;
    // Last modification time, when the server reports one.
    std::optional<QDateTime> modifiedAt;

    const QString& id() const { return path; }

    bool operator==(const RemoteFileEntry&) const = default;
};

size_t qHash(const RemoteFileEntry& entry, size_t seed = 0) noexcept;
