#pragma once

#include "Domain/Models/FileTransferResolution.h"

#include <QUrl>
#include <QUuid>

#include <functional>

// A name conflict that holds a running transfer until the user answers it.
struct TransferConflictPrompt {
    QUuid id = QUuid::createUuid();
    // The item that already exists at the destination, as the engine named it.
    QUrl url;
    // The request's source count; the dialog offers "apply to all" only above 1.
    qint64 remaining = 0;
    // Resumes the waiting engine; the transfer centre calls it at most once.
    std::function<void(const FileTransferResolution&)> resume;
};
