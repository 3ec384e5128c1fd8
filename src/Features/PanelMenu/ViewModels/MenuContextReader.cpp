#include "Features/PanelMenu/ViewModels/MenuContextReader.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/StandardTag.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/OpenWith/LauncherFile.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QHash>

#include <vector>

namespace {

// The tag row's notion of a match: a standard colour in any of its names, else the exact name.
bool carries(const QStringList& names, const QString& tag, std::optional<int> tagColor)
{
    for (const QString& name : names) {
        const std::optional<int> color = StandardTag::colorIndex(name);
        if (color ? color == tagColor : name == tag)
            return true;
    }
    return false;
}

// The displayed item of each URL (null for none) in one pass over the listing: looking each URL
// up in turn would cost the displayed items once per selected item, minutes for a select-all of
// a big folder. The selection comes in display order, so a merge finds nearly all; the rest, if
// any, are found through one hash.
std::vector<const FileItem*> listedItems(const QList<QUrl>& urls, const QList<FileItem>& displayed)
{
    std::vector<const FileItem*> found(std::size_t(urls.size()), nullptr);
    qsizetype next = 0;
    for (const FileItem& item : displayed) {
        if (next < urls.size() && item.url == urls.at(next))
            found[std::size_t(next++)] = &item;
    }
    if (next == urls.size())
        return found;
    QHash<QUrl, qsizetype> missing;
    for (qsizetype index = 0; index < urls.size(); ++index) {
        if (!found[std::size_t(index)])
            missing.insert(urls.at(index), index);
    }
    for (const FileItem& item : displayed) {
        if (const auto entry = missing.find(item.url); entry != missing.end()) {
            found[std::size_t(entry.value())] = &item;
            missing.erase(entry);
        }
    }
    return found;
}

} // namespace

namespace MenuContextReader {

MenuContext read(MenuContext::Presentation presentation, const QList<QUrl>& urls,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel)
{
    MenuContext context;
    context.presentation = presentation;
    context.folder = model.currentURL();
    context.canGoBack = coordinator.canGoBack(panel);
    context.showsHiddenFiles = model.showHiddenFiles();
    context.folderIsTrash = TrashItemInfo::isTrashItemsFolder(context.folder.toLocalFile(),
                                                              FreedesktopTrash().homeTrashPath());
    if (urls.isEmpty())
        return context;

    const std::vector<const FileItem*> listed = listedItems(urls, model.displayItems());

    const auto& tagNames = ContextMenuModel::tagRowNames();
    std::array<std::optional<int>, 7> tagColors;
    for (std::size_t i = 0; i < tagNames.size(); ++i) {
        tagColors[i] = StandardTag::colorIndex(tagNames[i]);
        context.tagsCarriedByAll[i] = true;
    }
    context.selection.reserve(urls.size());
    for (qsizetype index = 0; index < urls.size(); ++index) {
        MenuContext::Item entry;
        entry.url = urls.at(index);
        const FileItem* item = listed[std::size_t(index)];
        if (item) {
            entry.isDirectory =
                item->isDirectory || item->aliasTargetIsDirectory().value_or(false);
            entry.isImage = !item->isDirectory && item->contentType
                            && item->contentType->startsWith(u"image/");
            entry.isCloudOnly = item->isCloudOnly();
            entry.isCloudDownloaded =
                item->isUbiquitous
                && (item->downloadingStatusRaw() == FileItem::downloadingStatusDownloaded()
                    || item->downloadingStatusRaw() == FileItem::downloadingStatusCurrent());
        }
        for (std::size_t i = 0; i < tagNames.size(); ++i)
            context.tagsCarriedByAll[i] = context.tagsCarriedByAll[i] && item
                                          && carries(item->tagNames(), tagNames[i], tagColors[i]);
        context.selection.append(entry);
    }
    context.encodableFormats = ImageWriterSupport::current().orderedAvailable();
    context.isCheckingDisk = true;
    return context;
}

QFuture<MenuContext> readDisk(MenuContext context, const ApplicationCatalog& catalog)
{
    return BlockingWorkPool::run([context = std::move(context), &catalog]() mutable {
        if (!context.selection.isEmpty()) {
            context.applications = catalog.applicationsFor(context.selection.first().url);
            if (context.selection.size() == 1) {
                MenuContext::Item& item = context.selection.first();
                item.isApplication = LauncherFile::isLauncher(item.url.toLocalFile());
            }
        }
        context.isCheckingDisk = false;
        return context;
    });
}

} // namespace MenuContextReader
