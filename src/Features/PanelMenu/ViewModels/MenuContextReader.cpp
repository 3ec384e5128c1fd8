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

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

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

// The clicked items' part of the context, in display order.
void describeItems(MenuContext& context, const std::vector<const FileItem*>& items)
{
    const auto& tagNames = ContextMenuModel::tagRowNames();
    std::array<std::optional<int>, 7> tagColors;
    for (std::size_t i = 0; i < tagNames.size(); ++i) {
        tagColors[i] = StandardTag::colorIndex(tagNames[i]);
        context.tagsCarriedByAll[i] = true;
    }
    context.selection.reserve(qsizetype(items.size()));
    for (const FileItem* item : items) {
        MenuContext::Item entry;
        entry.url = item->url();
        entry.isDirectory = item->isDirectory || item->aliasTargetIsDirectory().value_or(false);
        entry.isImage =
            !item->isDirectory && item->contentType && item->contentType->startsWith(u"image/");
        entry.isCloudOnly = item->isCloudOnly();
        entry.isCloudDownloaded =
            item->isUbiquitous
            && (item->downloadingStatusRaw() == FileItem::downloadingStatusDownloaded()
                || item->downloadingStatusRaw() == FileItem::downloadingStatusCurrent());
        for (std::size_t i = 0; i < tagNames.size(); ++i)
            context.tagsCarriedByAll[i] =
                context.tagsCarriedByAll[i] && carries(item->tagNames(), tagNames[i], tagColors[i]);
        context.selection.append(entry);
    }
    context.isReadingSelection = false;
    // Items the listing no longer shows are left out; with none left the menu is the folder's.
    if (!context.selection.isEmpty()) {
        context.encodableFormats = ImageWriterSupport::current().orderedAvailable();
        context.isCheckingDisk = true;
    }
}

} // namespace

MenuContext read(MenuContext::Presentation presentation, const MenuSelection& selection,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel)
{
    MenuContext context = folderContext(presentation, model, coordinator, panel);
    if (selection.count() == 0)
        return context;
    if (selection.count() <= kItemsReadAtOnce) {
        if (const auto items = selection.rowItems()) {
            describeItems(context, *items);
            return context;
        }
    }
    context.isReadingSelection = true;
    return context;
}

QFuture<std::pair<MenuContext, QList<ContextMenuEntry>>> readSelection(MenuContext context,
                                                                        MenuSelection selection)
{
    return QtConcurrent::run(
        &readingPool(),
        [context = std::move(context), selection = std::move(selection)]() mutable {
            describeItems(context, selection.items());
            QList<ContextMenuEntry> entries = ContextMenuModel::build(context);
            return std::pair{std::move(context), std::move(entries)};
        });
}

QThreadPool& readingPool()
{
    static QThreadPool pool;
    static const bool made = [] {
        pool.setObjectName(QStringLiteral("co.quenby.Tessaplume.menu"));
        pool.setMaxThreadCount(1);
        // A read still running ends while the application object still exists.
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    static_cast<void>(made);
    return pool;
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
