#include "Features/PanelMenu/ViewModels/MenuContextReader.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/FileTag.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"
#include "Infrastructure/Tags/TagService.h"
#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace MenuContextReader {

MenuContext read(MenuContext::Presentation presentation, const QList<QUrl>& urls,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel)
{
    MenuContext context;
    context.presentation = presentation;
    context.folder = model.currentURL();
    context.canGoBack = coordinator.canGoBack(panel);
    context.folderIsTrash = TrashItemInfo::isTrashItemsFolder(context.folder.toLocalFile(),
                                                              FreedesktopTrash().homeTrashPath());
    if (urls.isEmpty())
        return context;

    const QMimeDatabase mimeTypes;
    const ApplicationDataFolders folders = ApplicationDataFolders::current();
    for (const QUrl& url : urls) {
        MenuContext::Item entry;
        entry.url = url;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        entry.isDirectory = info.isDir();
        entry.isImage = !entry.isDirectory && info.exists()
                        && mimeTypes.mimeTypeForFile(info).name().startsWith(u"image/");
        entry.isApplication = ApplicationOrigin::isApplication(path, folders);
        if (const std::optional<FileItem> item = model.item(url)) {
            entry.isCloudOnly = item->isCloudOnly();
            entry.isCloudDownloaded =
                item->isUbiquitous
                && (item->downloadingStatusRaw() == FileItem::downloadingStatusDownloaded()
                    || item->downloadingStatusRaw() == FileItem::downloadingStatusCurrent());
        }
        context.selection.append(entry);
    }
    context.applications = ApplicationCatalog::shared().applicationsFor(urls.first());
    context.encodableFormats = ImageWriterSupport::current().orderedAvailable();
    const TagService tags;
    const auto& names = ContextMenuModel::tagRowNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        context.tagsCarriedByAll[i] = tags.allHaveTag(FileTag{names[i]}, urls);
    return context;
}

} // namespace MenuContextReader
