/*
 * Picks the reaction to a store that fails to open, sets a damaged store's files aside and words
 * the notice about it.
 */
#include "Infrastructure/Persistence/StoreRecovery.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/DamagedFile.h"

#include <QFileInfo>

namespace StoreRecovery {

Action actionFor(ObjectStoreError::Case failure)
{
    return failure == ObjectStoreError::Case::damaged ? Action::startFresh : Action::stop;
}

QStringList filesOf(const QString& storePath)
{
    return {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm")};
}

QString keepDamaged(const QString& storePath)
{
    const QStringList files = filesOf(storePath);
    // The main file goes first: if it cannot be moved, its companions stay beside it and the
    // caller gets an empty text.
    const QString kept = DamagedFile::moveAside(files.first());
    if (kept.isEmpty())
        return {};
    for (const QString& companion : files.mid(1)) {
        if (QFileInfo::exists(companion))
            DamagedFile::moveAside(companion);
    }
    return kept;
}

QString noticeText(const QString& keptAs)
{
    return L10n::format(QStringLiteral("store.recovered %@"), {FileNameBytes::displayed(keptAs)});
}

} // namespace StoreRecovery
