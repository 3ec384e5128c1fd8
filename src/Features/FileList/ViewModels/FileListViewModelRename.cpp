#include "Features/FileList/ViewModels/FileListViewModel.h"

#include <QTimer>

void FileListViewModel::restartRename(const QUrl& url, const QString& draft)
{
    // Waits for the dismissed alert and the list to settle before the field reopens.
    QTimer::singleShot(m_renameRestartDelay, this, [this, url, draft] {
        if (!item(url))
            return;
        setSelectedItemIDs({url});
        setRenamingItemID(url);
        setRenameDraft(draft);
        requestReveal(url);
    });
}
