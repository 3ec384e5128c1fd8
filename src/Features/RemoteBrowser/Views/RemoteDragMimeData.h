#pragma once

#include "Domain/Models/RemoteFileEntry.h"
#include "Infrastructure/Platform/DirectSaveOffer.h"

#include <QMimeData>
#include <QPointer>

#include <memory>
#include <optional>

class RemoteBrowserViewModel;

// The drag data of one remote row: always the in-process marker "co.quenby.Tessaplume.remote-
// promise" (the dragged entries travel in RemoteDragSession). A file goes to other programs
// without any drop request waiting on the network: where direct saves work (X11) as a direct
// save ("XdndDirectSave0"), which the target answers with the place to write it, and always as a
// file URL once a local copy exists. A folder offers no file, so it can be dropped only inside
// the app. Main thread only.
class RemoteDragMimeData : public QMimeData {
    Q_OBJECT
public:
    RemoteDragMimeData(const RemoteFileEntry& entry, RemoteBrowserViewModel* viewModel);
    ~RemoteDragMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    const RemoteFileEntry& entry() const { return m_entry; }
    // The suggested name of the file: the entry's name without its extension.
    QString suggestedName() const;
    // Whether other programs get the file only from a local copy, which does not exist yet:
    // the drag should wait for the download (see RemoteBrowserViewModel::downloadForDragOut).
    bool needsLocalCopyFirst() const;
    // Names the file to direct-save targets; call once the drag runs (the offer hangs on the
    // drag's own window). Nothing when this drag offers no direct save.
    void announceDirectSave();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QByteArray directSaveAnswer() const;

    RemoteFileEntry m_entry;
    QPointer<RemoteBrowserViewModel> m_viewModel;
    bool m_offersDirectSave = false;
    bool m_offersFileURL = false;
    std::unique_ptr<DirectSaveOffer> m_directSave;
    // A target asks once per drop; a repeated ask gets the same answer and starts nothing.
    mutable std::optional<QByteArray> m_directSaveAnswer;
};
