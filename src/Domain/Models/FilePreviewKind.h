#pragma once

#include <optional>

struct FileItem;

// How the inspector previews one file. Plain value, any thread.
enum class FilePreviewKind {
    image,
    pdf,
    text,
    video,
    audio,
    // A cloud item whose content is not on this computer.
    cloudThumbnail,
    // Any other file: shown through a thumbnail.
    documentThumbnail,
};

// The preview kind of a listed item, first rule that applies: none for folders, launchers that
// name themselves, items that are not local files and FIFOs, sockets and devices; `cloudThumbnail` for a cloud item not
// downloaded; `documentThumbnail` without a content type; else by the content type (image, PDF,
// video, audio, text, in that order), `documentThumbnail` for anything else. Pure; any thread.
std::optional<FilePreviewKind> previewKind(const FileItem& item);
