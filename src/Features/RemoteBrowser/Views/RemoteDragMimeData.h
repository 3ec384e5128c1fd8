#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QMimeData>
#include <QPointer>


class RemoteBrowserViewModel;

// The drag data of one remote row: always the in-process marker "co.quenby.Tessaplume.remote-
// promise" (the dragged entries travel in RemoteDragSession); for a file also a file URL, given
// only once the file is local: the first ask starts its download and is answered with nothing, so
// no drop request waits on the network. A folder offers no file, so it can be dropped only inside
// the app. Main thread only.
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
    RemoteFileEntry m_entry;
    QPointer<RemoteBrowserViewModel> m_viewModel;
};
