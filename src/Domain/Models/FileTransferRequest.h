#pragma once

#include "Domain/Models/FileTransferOperation.h"

#include <QList>
#include <QUrl>

// One local copy or move job as the file list asks for it and the copy engine carries it out.
// A plain value; the engine reads it and changes nothing.
struct FileTransferRequest {
    // Each source lands in `destination` under its own name unless a name conflict decides
    // otherwise.
    QList<QUrl> sources;
    // The target folder.
    QUrl destination;
    FileTransferOperation operation = FileTransferOperation::copy;

    bool operator==(const FileTransferRequest&) const = default;
};
