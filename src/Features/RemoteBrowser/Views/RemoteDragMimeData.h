#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <optional>

class RemoteBrowserViewModel;

// The drag data of one remote row: always the in-process marker "co.quenby.Tessaplume.remote-
// promise" (the dragged entries travel in RemoteDragSession); for a file also a file URL that is
// made only when a drop target asks for it, by downloading the file into a new drag-out folder.
// A folder offers no file, so it can be dropped only inside the app. Main thread only.
class RemoteDragMimeData : public QMimeData {
    Q_OBJECT
public:
    RemoteDragMimeData(const RemoteFileEntry& entry, RemoteBrowserViewModel* viewModel);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    const RemoteFileEntry& entry() const { return m_entry; }
    // The suggested name of the file: the entry's name without its extension.
    QString suggestedName() const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // Downloads the file once, waiting in a local event loop; nothing on failure.
    std::optional<QUrl> downloadedFile() const;

    RemoteFileEntry m_entry;
    QPointer<RemoteBrowserViewModel> m_viewModel;
    mutable std::optional<QUrl> m_file;
    mutable bool m_tried = false;
};
