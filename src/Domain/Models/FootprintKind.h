#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <optional>

// What kind of finished file operation a journal entry stands for; it picks the entry's verb and
// its symbol in the history list.
enum class FootprintKind {
    move,
    copy,
    trash,
    rename,
    createFolder,
    createFile,
    createAlias,
    compress,
    permanentDelete,
    appDelete,
    convertImage,
};

// The case name ("permanentDelete").
QString rawName(FootprintKind kind);

// The case whose raw name is exactly `raw` (letter case included), or nothing.
template <> std::optional<FootprintKind> fromRaw<FootprintKind>(QStringView raw);

// The localisation key of the title's verb ("footprints.verb.move"); `rename` shares the verb of
// `move` and `appDelete` that of `trash`.
QString verbKey(FootprintKind kind);

// The symbol name the history list shows ("doc.on.doc").
QString icon(FootprintKind kind);
