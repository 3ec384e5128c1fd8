#include "Features/PanelMenu/ViewModels/MenuContextReader.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/StandardTag.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"
#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include <QHash>
#include <QSet>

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
    // Names first: an item builds its URL only when it has the name looked for.
    qsizetype next = 0;
    QString nextName = urls.isEmpty() ? QString() : urls.first().fileName();
    for (const FileItem& item : displayed) {
        if (next < urls.size() && item.urlFileName() == nextName && item.url() == urls.at(next)) {
            found[std::size_t(next++)] = &item;
            if (next < urls.size())
                nextName = urls.at(next).fileName();
        }
    }
    if (next == urls.size())
        return found;
    QHash<QUrl, qsizetype> missing;
    QSet<QString> missingNames;
    for (qsizetype index = 0; index < urls.size(); ++index) {
        if (!found[std::size_t(index)]) {
            missing.insert(urls.at(index), index);
            missingNames.insert(urls.at(index).fileName());
        }
    }
    for (const FileItem& item : displayed) {
        if (!missingNames.contains(item.urlFileName()))
            continue;
        if (const auto entry = missing.find(item.url()); entry != missing.end()) {
            found[std::size_t(entry.value())] = &item;
            missing.erase(entry);
        }
    }
    return found;
}

} // namespace

namespace MenuContextReader {

namespace {

MenuContext folderContext(MenuContext::Presentation presentation, const FileListViewModel& model,
                          const NavigationCoordinator& coordinator, PanelID panel)
{
    MenuContext context;
    context.presentation = presentation;
    context.folder = model.currentURL();
    context.canGoBack = coordinator.canGoBack(panel);
    context.showsHiddenFiles = model.showHiddenFiles();
    context.folderIsTrash = TrashItemInfo::isTrashItemsFolder(context.folder.toLocalFile(),
                                                              FreedesktopTrash().homeTrashPath());
    return context;
}

// The clicked items' part of the context; `listed[i]` is the displayed item of `urls[i]`, or null.
void describeItems(MenuContext& context, const QList<QUrl>& urls,
                   const std::vector<const FileItem*>& listed)
{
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
}

} // namespace

MenuContext read(MenuContext::Presentation presentation, const QList<QUrl>& urls,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel)
{
    MenuContext context = folderContext(presentation, model, coordinator, panel);
    if (!urls.isEmpty())
        describeItems(context, urls, listedItems(urls, model.displayItems()));
    return context;
}

MenuContext read(MenuContext::Presentation presentation,
                 const std::vector<const FileItem*>& items, const FileListViewModel& model,
                 const NavigationCoordinator& coordinator, PanelID panel)
{
    MenuContext context = folderContext(presentation, model, coordinator, panel);
    if (items.empty())
        return context;
    QList<QUrl> urls;
    urls.reserve(qsizetype(items.size()));
    for (const FileItem* item : items)
        urls.append(item->url());
    describeItems(context, urls, items);
    return context;
}


QFuture<MenuContext> readDisk(MenuContext context, const ApplicationCatalog& catalog)
{
    return BlockingWorkPool::run([context = std::move(context), &catalog]() mutable {
        if (!context.selection.isEmpty()) {
            context.applications = catalog.applicationsFor(context.selection.first().url);
            if (context.selection.size() == 1) {
                MenuContext::Item& item = context.selection.first();
                item.isApplication = ApplicationOrigin::isApplication(
                    item.url.toLocalFile(), ApplicationDataFolders::current());
            }
        }
        context.isCheckingDisk = false;
        return context;
    });
}

} // namespace MenuContextReader
