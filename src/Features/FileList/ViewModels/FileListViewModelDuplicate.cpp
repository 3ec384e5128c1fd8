#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QFileInfo>

#include <algorithm>

void FileListViewModel::duplicate(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    // A copy made in a Trash would have no record of where it came from.
    const QString homeTrash = FreedesktopTrash().homeTrashPath();
    if (std::any_of(urls.cbegin(), urls.cend(), [&](const QUrl& url) {
            return TrashItemInfo::isInsideTrashItems(QFileInfo(url.toLocalFile()).absolutePath(),
                                                     homeTrash);
        })) {
        setErrorMessage(L10n::text("trash.change_refused"));
        return;
    }
    QList<QUrl> folders;
    QHash<QUrl, QList<QUrl>> groups;
    for (const QUrl& url : urls) {
        const QUrl folder = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
        if (!groups.contains(folder))
            folders << folder;
        groups[folder] << url;
    }
    for (const QUrl& folder : std::as_const(folders)) {
        const QList<QUrl>& group = groups[folder];
        TransferCenter* center = AppRuntime::transferCenter();
        if (!center)
            continue;
        QStringList names;
        for (const QUrl& url : group)
            names << QFileInfo(url.toLocalFile()).fileName();
        center->enqueueTransfer({group, folder, FileTransferOperation::copy},
                                FileTransferProgressKind::duplicate,
                                makeFootprintTitle(FootprintKind::copy, names));
    }
}
