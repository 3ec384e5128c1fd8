#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Extended attributes of file-system items under the names the app uses
// ("com.apple.metadata:_kMDItemUserTags", "com.apple.FinderInfo"). On Linux they live in the
// `user.` namespace ("user.com.apple.FinderInfo"); other systems store them under the bare name.
//
// Every call is one system call (or two for `get`), blocking, callable from any thread. Failures
// throw ExtendedAttributeError with the error number.
class ExtendedAttributes {
public:
    ExtendedAttributes() = delete;

    // The attributes the app reads and writes.
    static constexpr const char* userTagsName = "com.apple.metadata:_kMDItemUserTags";
    static constexpr const char* finderInfoName = "com.apple.FinderInfo";
    static constexpr const char* finderCommentName = "com.apple.metadata:kMDItemFinderComment";

    // Whether a final symbolic link is followed to its target or the link itself is meant.
    enum class Links { follow, noFollow };

    // The name the system stores an app attribute under.
    static QByteArray systemName(const QString& name);

    // The size of an attribute's value in bytes.
    static qint64 size(const QString& path, const QString& name, Links links = Links::follow);

    // Up to `capacity` bytes of the value. Fails (ERANGE) when the value is larger.
    static QByteArray read(const QString& path, const QString& name, qint64 capacity,
                           Links links = Links::follow);

    // The whole value (at most 64 KiB, the Linux limit), retried when it grows between the size
    // probe and the read.
    static QByteArray get(const QString& path, const QString& name, Links links = Links::follow);

    // The whole value as `get` reads it, or none when the item has no such attribute or its file
    // system keeps none. One system call for values up to 1 KiB (tag lists are far smaller).
    // Listings call it for every item, so a missing attribute must not cost an exception. Throws
    // for other failures.
    static std::optional<QByteArray> find(const QString& path, const QString& name,
                                          Links links = Links::follow);

    // Creates or replaces an attribute.
    static void set(const QString& path, const QString& name, const QByteArray& value,
                    Links links = Links::follow);

    static void remove(const QString& path, const QString& name, Links links = Links::follow);

    // The app names of the item's attributes, in the system's order; attributes outside the
    // namespace the app uses are left out.
    static QStringList list(const QString& path, Links links = Links::follow);
};
