#include "Common/Utilities/FootprintsStore.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/FileSystem/SourceScan.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/NoReplaceRename.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace {

bool exists(const QUrl& url)
{
    return FileStatus::exists(url.toLocalFile());
}

QUrl renameTarget(const ReverseStep& step)
{
    return QUrl::fromLocalFile(QFileInfo(step.url.toLocalFile()).dir().filePath(step.toName));
}

// The place that must be free for the step to run.
std::optional<QUrl> oldPlace(const ReverseStep& step)
{
    switch (step.kind) {
    case ReverseStep::Kind::moveBack:
        return step.to;
    case ReverseStep::Kind::renameBack:
        return renameTarget(step);
    case ReverseStep::Kind::trashCreated:
        return std::nullopt;
    }
    return std::nullopt;
}

QString placeKey(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

// Whether an item at the step's old place stands in its way. An item that an earlier step of the
// same entry takes away does not: a replacing copy is undone by trashing the copy and then
// bringing back from the Trash what it replaced.
bool isBlocked(const ReverseStep& step, const QSet<QString>& clearedBefore)
{
    const std::optional<QUrl> target = oldPlace(step);
    return target && !clearedBefore.contains(placeKey(*target)) && exists(step.url)
           && exists(*target);
}

// A move back to another volume copies, checks the copy's size and only then removes the item.
std::optional<QString> moveAcrossVolumes(const QString& from, const QString& to)
{
    try {
        const TransferCancellation never;
        TransferProgressCounter uncounted;
        AtomicCopy::copy(from, to, false, never, uncounted, std::nullopt, {},
                         AtomicCopy::FolderFlush::required);
        if (logicalSize(from) != logicalSize(to))
            return QStringLiteral("the copy at %1 does not match the original; both kept").arg(to);
        AtomicCopy::removeItem(from);
    } catch (const AppError& error) {
        return error.description();
    }
    return std::nullopt;
}

// Moves or renames without replacing; the error text on failure.
std::optional<QString> moveWithoutReplacing(const QUrl& from, const QUrl& to)
{
    const int error = NoReplaceRename::rename(from.toLocalFile(), to.toLocalFile());
    if (error == EXDEV)
        return moveAcrossVolumes(from.toLocalFile(), to.toLocalFile());
    if (error != 0)
        return NoReplaceRename::errorText(error);
    return std::nullopt;
}

// The error text of a finished call, or nothing when it succeeded.
template <typename T> std::optional<QString> failureOf(QFuture<T> call)
{
    try {
        call.waitForFinished();
    } catch (const AppError& error) {
        return error.description();
    }
    return std::nullopt;
}

// Runs one step on the worker; the failure's text, or nothing when it is done or already done.
std::optional<QString> runStep(const ReverseStep& step, FileSystemRepository& repository)
{
    const QString noSuchFile = NoReplaceRename::errorText(ENOENT);
    switch (step.kind) {
    case ReverseStep::Kind::moveBack:
        if (exists(step.url)) {
            // Out of the Trash the item's record goes with it.
            const FreedesktopTrash trash;
            if (trash.infoFileFor(step.url.toLocalFile())) {
                try {
                    trash.restore(step.url.toLocalFile(), step.to.toLocalFile());
                    return std::nullopt;
                } catch (const AppError& error) {
                    return error.description();
                }
            }
            return moveWithoutReplacing(step.url, step.to);
        }
        return exists(step.to) ? std::nullopt : std::optional(noSuchFile);
    case ReverseStep::Kind::trashCreated:
        if (exists(step.url))
            return failureOf(repository.moveToTrash(step.url));
        return std::nullopt;
    case ReverseStep::Kind::renameBack:
        if (exists(step.url))
            return failureOf(repository.rename(step.url, step.toName));
        return exists(renameTarget(step)) ? std::nullopt : std::optional(noSuchFile);
    }
    return std::nullopt;
}

} // namespace

FootprintsStore::FootprintsStore(QObject* parent)
    : QObject(parent)
    , m_worker(QStringLiteral("co.quenby.Tessaplume.footprints"))
{
}

void FootprintsStore::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void FootprintsStore::record(FootprintKind kind, const QString& title,
                             const QList<ReverseStep>& steps)
{
    m_footprints.append(Footprint{.id = QUuid::createUuid(),
                                  .kind = kind,
                                  .title = title,
                                  .timestamp = QDateTime::currentDateTimeUtc(),
                                  .undone = false,
                                  .steps = steps});
    emit footprintsChanged();
}

std::optional<QUuid> FootprintsStore::topUndoableID() const
{
    for (auto it = m_footprints.crbegin(); it != m_footprints.crend(); ++it) {
        if (!it->undone && !it->steps.isEmpty())
            return it->id;
    }
    return std::nullopt;
}

QFuture<void> FootprintsStore::undoTop()
{
    // Callers do not wait, so a second request would pick the same entry and run its steps
    // twice; it is ignored instead.
    if (m_undoRunning)
        return QtFuture::makeReadyFuture();
    const std::optional<QUuid> top = topUndoableID();
    if (!top)
        return QtFuture::makeReadyFuture();
    qsizetype position = m_footprints.size() - 1;
    while (m_footprints[position].id != *top)
        --position;
    const QList<ReverseStep> steps = m_footprints[position].steps;

    QSet<QString> cleared;
    for (const ReverseStep& step : steps) {
        if (isBlocked(step, cleared)) {
            setErrorMessage(L10n::text("footprints.undo.blocked"));
            return QtFuture::makeReadyFuture();
        }
        // Every kind of step takes its item away from `url`.
        cleared.insert(placeKey(step.url));
    }

    m_undoRunning = true;
    return MainThread::relay(m_worker.async([steps, &repository = m_repository] {
               QStringList failures;
               for (const ReverseStep& step : steps) {
                   if (std::optional<QString> failure = runStep(step, repository))
                       failures << *failure;
               }
               return failures;
           }))
        .then(this,
              [this, position](const QStringList& failures) { finishUndo(position, failures); });
}

void FootprintsStore::finishUndo(qsizetype position, const QStringList& failures)
{
    m_undoRunning = false;
    for (const QString& failure : failures)
        AppLog::error(LogCategory::transfer,
                      QStringLiteral("footprints undo step failed: ") + failure);
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
    if (!failures.isEmpty()) {
        setErrorMessage(L10n::text("footprints.undo.failed"));
        return;
    }
    m_footprints[position].undone = true;
    emit footprintsChanged();
    setErrorMessage(std::nullopt);
}
