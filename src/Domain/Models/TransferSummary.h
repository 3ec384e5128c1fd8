#pragma once

#include "Domain/Models/FileTransferOperation.h"
#include "Domain/Models/FileTransferOutcome.h"

#include <QUrl>
#include <QUuid>

// A run that was not clean, as the transfer centre shows it and offers its retry (the failed
// sources, same destination, same operation). Create with designated initialisers and leave `id`
// out to get a fresh identity: `TransferSummary{.outcome = o, .destination = d, .operation = op}`.
struct TransferSummary {
    QUuid id = QUuid::createUuid();
    FileTransferOutcome outcome;
    // The request's target folder.
    QUrl destination;
    FileTransferOperation operation = FileTransferOperation::copy;

    bool operator==(const TransferSummary&) const = default;
};
