#pragma once

#include <QString>
#include <QUrl>

// One step that reverses part of a finished file operation. It describes the state right after
// the operation; undo runs an entry's steps in their listed order.
struct ReverseStep {
    enum class Kind {
        // The item now at `url` came from `to`; undo moves it back there. Also used for items
        // moved to the Trash, `url` then being the item's place in the Trash.
        moveBack,
        // The operation created the item at `url`; undo moves it to the Trash.
        trashCreated,
        // The item now at `url` had the name `toName` in the same folder; undo renames it back.
        renameBack,
    };

    static ReverseStep moveBack(QUrl from, QUrl to)
    {
        return {Kind::moveBack, std::move(from), std::move(to), {}};
    }
    static ReverseStep trashCreated(QUrl url)
    {
        return {Kind::trashCreated, std::move(url), {}, {}};
    }
    static ReverseStep renameBack(QUrl url, QString toName)
    {
        return {Kind::renameBack, std::move(url), {}, std::move(toName)};
    }

    Kind kind = Kind::trashCreated;
    // The item as it stands after the operation (`from` of a move back).
    QUrl url;
    // Where a move back puts the item.
    QUrl to;
    // The old last path component for a rename back.
    QString toName;

    bool operator==(const ReverseStep&) const = default;
};
