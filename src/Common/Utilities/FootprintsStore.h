#pragma once

#include "Domain/Models/Footprint.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <optional>

// The operation journal of one main window: finished file operations in order, oldest first,
// with undo of the newest one that can still be reversed. Entries are only appended; nothing is
// saved.
//
// Main thread only; undo does its file work on the store's own worker.
class FootprintsStore : public QObject {
    Q_OBJECT

public:
    explicit FootprintsStore(QObject* parent = nullptr);

    const QList<Footprint>& footprints() const { return m_footprints; }

    // The last blocked or failed undo's message, already localised.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& message);

    // Appends an entry with a new id, the current time and not undone. List `steps` in the order
    // undo is to run them; an empty list records an operation that cannot be reversed.
    void record(FootprintKind kind, const QString& title, const QList<ReverseStep>& steps);

    // The newest entry that is not undone and has steps. O(entries).
    std::optional<QUuid> topUndoableID() const;
    bool canUndo() const { return topUndoableID().has_value(); }

    // Reverses the entry of `topUndoableID`: checks every step first and refuses with
    // "footprints.undo.blocked" when an item stands at an old place; otherwise runs the steps in
    // order (a failed step is logged and the rest still run), posts "TessaplumeReloadPanels", and
    // marks the entry undone or sets "footprints.undo.failed". A request while an undo runs is
    // ignored. The future ends when the undo is over.
    QFuture<void> undoTop();

signals:
    void footprintsChanged();
    void errorMessageChanged();

private:
    void finishUndo(qsizetype position, const QStringList& failures);

    QList<Footprint> m_footprints;
    std::optional<QString> m_errorMessage;
    bool m_undoRunning = false;
    // Only undo uses it; declared before the worker, whose steps call it, so it outlives them.
    FileSystemRepository m_repository;
    SerialQueue m_worker;
};
