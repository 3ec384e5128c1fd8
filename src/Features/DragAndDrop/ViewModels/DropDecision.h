#pragma once

#include "Common/Utilities/FileDropAction.h"

#include <QList>
#include <QUrl>

// What a drop does, as `DropController::decide` answers it while a drag hovers and `perform`
// carries it out on the drop. Pure value.
struct DropDecision {
    enum class Operation {
        none, // refused
        transferFiles, // local files into a local folder (or the Trash), by the folder's model
        downloadRemote, // the remote drag session of this process into a local folder
        writeData, // text or an image from another program, written into a new file
        directSave, // another program's direct save: it writes the item into the folder
        uploadFiles, // local files into the folder a remote panel shows
        bookmarkFiles, // local files remembered by the deck or the sidebar
    };

    Operation operation = Operation::none;
    // The action the cursor shows and the drop carries out (files are moved, copied or linked);
    // the drop reports Copy back to the source whenever the app itself moves, so no source
    // removes what it believes was moved.
    Qt::DropAction action = Qt::IgnoreAction;
    QUrl destination;
    // The files that travel (for transferFiles, uploadFiles, bookmarkFiles).
    QList<QUrl> sources;
    // What happens to the files of transferFiles.
    FileDropAction fileAction = FileDropAction::copy;

    bool accepted() const { return operation != Operation::none; }
};
