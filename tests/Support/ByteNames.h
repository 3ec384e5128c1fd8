#pragma once

#include "Domain/Support/FileNameBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// File names as the file system may hold them, for tests that follow a name through an
// operation and check its bytes on disk. Raw helpers use system calls only, so that nothing in
// between can mend or mangle a name.
namespace ByteNames {

struct Name {
    const char* label;
    QByteArray bytes;
};

inline const QList<Name>& table()
{
    static const QList<Name> names = {
        {"valid UTF-8", "caf\xC3\xA9"},
        {"Latin-1 bytes", "caf\xE9"},
        {"a lone continuation byte", "\x80x"},
        {"a run of bytes", "\xFF\xFE\xFD run"},
        {"text holding U+EF80 and U+EFFF", "\xEE\xBE\x80 and \xEE\xBF\xBF"},
        {"the text of an escape", "caf\\xE9.txt"},
        {"a newline", "two\nlines"},
        {"a backslash", "a\\b.txt"},
        {"a leading dash", "-reverse"},
        {"255 bytes", QByteArray(250, '\xE9') + ".text"},
    };
    return names;
}

// The text form a path or name has in the app.
inline QString text(const QByteArray& bytes)
{
    return FileNameBytes::toText(bytes);
}

inline QByteArray bytes(const QString& text)
{
    return FileNameBytes::fromText(text);
}

inline bool writeRaw(const QByteArray& path, const QByteArray& data)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, data.constData(), size_t(data.size())) == data.size();
    ::close(descriptor);
    return written;
}

inline QByteArray readRaw(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY);
    if (descriptor < 0)
        return "<missing>";
    QByteArray data;
    char buffer[4096];
    for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        data.append(buffer, count);
    ::close(descriptor);
    return data;
}

inline bool existsRaw(const QByteArray& path)
{
    return ::access(path.constData(), F_OK) == 0;
}

// The entries of a folder as stored, "." and ".." left out, in no particular order.
inline QList<QByteArray> entries(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* directory = ::opendir(folder.constData());
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(directory);
    return names;
}

// Removes what the tests made under `path`, whatever its names: QDir, and so QTemporaryDir,
// cannot reach a name that is not valid UTF-8.
inline void removeTree(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        for (const QByteArray& name : entries(path))
            removeTree(path + '/' + name);
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

} // namespace ByteNames
