#pragma once

#include <QString>
#include <QUuid>

// An error note of the transfer queue, waiting to be shown and dismissed.
struct TransferNote {
    QUuid id = QUuid::createUuid();
    // Already localised; shown unchanged.
    QString message;

    bool operator==(const TransferNote&) const = default;
};
