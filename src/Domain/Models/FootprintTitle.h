#pragma once

#include "Domain/Models/FootprintKind.h"

#include <QString>
#include <QStringList>

// The journal and queue title of an operation: the kind's verb, ": ", then the single name in
// straight apostrophes (shown as the list shows names) or the localised count of names
// ("footprints.count %lld"). Any thread.
QString makeFootprintTitle(FootprintKind kind, const QStringList& names);
