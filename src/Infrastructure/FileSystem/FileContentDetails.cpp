#include "Infrastructure/FileSystem/FileContentDetails.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"

#include <QImageReader>

#include <fileref.h>
#include <tfilestream.h>
#include <tpropertymap.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace FileContentDetails {

namespace {

std::optional<QString> text(const TagLib::String& value)
{
    const QString trimmed = QString::fromStdWString(value.toWString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

std::optional<QSize> imagePixelSize(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

std::optional<AudioTags> audioTags(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    // TagLib reads through its own stream over a duplicate of the checked descriptor.
    const int fd = ::fcntl(file->handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    TagLib::FileStream stream(fd, true);
    if (!stream.isOpen()) {
        ::close(fd);
        return std::nullopt;
    }
    const TagLib::FileRef reference(&stream, true, TagLib::AudioProperties::Fast);
    AudioTags tags;
    if (!reference.isNull()) {
        // The property map merges every tag a format carries (a WAV file's RIFF INFO list as
        // well as its ID3 tag), where `tag()` gives one of them.
        const TagLib::PropertyMap properties = reference.file()->properties();
        const auto first = [&properties](const char* key) -> std::optional<QString> {
            const auto found = properties.find(key);
            if (found == properties.end() || found->second.isEmpty())
                return std::nullopt;
            return text(found->second.front());
        };
        tags.title = first("TITLE");
        tags.artist = first("ARTIST");
        tags.album = first("ALBUM");
    }
    if (const TagLib::AudioProperties* properties =
            reference.isNull() ? nullptr : reference.audioProperties()) {
        const int milliseconds = properties->lengthInMilliseconds();
        if (milliseconds > 0)
            tags.durationSeconds = (milliseconds + 500) / 1000;
    }
    if (tags == AudioTags{})
        return std::nullopt;
    return tags;
}

std::optional<qint64> entryCount(const QString& path)
{
    const int fd = ::open(FileNameBytes::fromText(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return std::nullopt;
    }
    qint64 count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            ++count;
    }
    ::closedir(folder);
    return count;
}

} // namespace FileContentDetails
