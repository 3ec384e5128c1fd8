#pragma once

#include "Domain/Models/FootprintKind.h"
#include "Domain/Models/ReverseStep.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// One entry of the operation journal: a finished file operation with the steps that reverse it.
// Only `undone` ever changes, and only from false to true.
struct Footprint {
    QUuid id;
    FootprintKind kind = FootprintKind::move;
    // Already localised.
    QString title;
    QDateTime timestamp;
    bool undone = false;
    // Run first to last by undo; empty for an operation that cannot be reversed.
    QList<ReverseStep> steps;

    bool operator==(const Footprint&) const = default;
};
