#include "Features/PanelMenu/Views/PanelMenuPerformer.h"

#include "Common/UI/EmptyTrashConfirmation.h"
#include "Common/UI/ShareMenu.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/FileProperties/Views/InfoWindowDispatch.h"
#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"
#include "Features/PanelMenu/ViewModels/MenuContextReader.h"
#include "Features/PanelMenu/Views/ApplicationChooserDialog.h"
#include "Features/PanelMenu/Views/ContextMenuRenderer.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/FileViewerReveal.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include <QFuture>
#include <QMenu>
#include <QUuid>

PanelMenuPerformer::PanelMenuPerformer(FileListViewModel& model,
                                       NavigationCoordinator& coordinator, PanelID panel,
                                       QWidget* window)
    : m_model(&model)
    , m_coordinator(&coordinator)
    , m_panel(panel)
    , m_window(window)
{
}

namespace {

// Fills `menu` in with what the disk and the registry say, once they answer. The entries are
// built on the app's compute pool, as building them walks the whole selection; the main thread only
// swaps a few dozen actions.
void fillInFromDisk(QPointer<QMenu> menu, MenuContext context,
                    const ContextMenuRenderer::Perform& perform, const UserDefaults& defaults)
{
    // Both steps end off the main thread: each is relayed before the next is attached.
    const QFuture<QList<ContextMenuEntry>> built =
        MainThread::relay(
            MenuContextReader::readDisk(std::move(context), ApplicationCatalog::shared()))
            .then(ComputePool::instance(),
                  [](const MenuContext& complete) { return ContextMenuModel::build(complete); });
    MainThread::relay(built).then(
        MainThread::continuationContext(),
        [menu, perform, &defaults](const QList<ContextMenuEntry>& entries) {
            if (menu)
                ContextMenuRenderer::refill(menu, entries, perform, defaults);
        });
}

} // namespace

QMenu* PanelMenuPerformer::menu(MenuContext::Presentation presentation, MenuSelection selection,
                                FileListViewModel& model, NavigationCoordinator& coordinator,
                                PanelID panel, const UserDefaults& defaults, QWidget* parent)
{
    MenuContext context =
        MenuContextReader::read(presentation, selection, model, coordinator, panel);
    const PanelMenuPerformer performer(model, coordinator, panel, parent ? parent->window() : nullptr);
    const ContextMenuRenderer::Perform perform = [performer](const ContextMenuEntry& entry) {
        performer.perform(entry);
    };
    QMenu* menu =
        ContextMenuRenderer::render(ContextMenuModel::build(context), perform, defaults, parent);
    if (context.isReadingSelection) {
        // The menu shows at once; the selection's entries come with the items, then the disk's.
        MainThread::relay(
            MenuContextReader::readSelection(std::move(context), std::move(selection)))
            .then(MainThread::continuationContext(),
                  [menu = QPointer<QMenu>(menu), perform,
                   &defaults](const std::pair<MenuContext, QList<ContextMenuEntry>>& read) {
                      if (!menu)
                          return;
                      ContextMenuRenderer::refill(menu, read.second, perform, defaults);
                      if (read.first.isCheckingDisk)
                          fillInFromDisk(menu, read.first, perform, defaults);
                  });
    } else if (context.isCheckingDisk) {
        fillInFromDisk(menu, std::move(context), perform, defaults);
    }
    return menu;
}

void PanelMenuPerformer::perform(const ContextMenuEntry& entry) const
{
    FileListViewModel* model = m_model;
    NavigationCoordinator* coordinator = m_coordinator;
    if (!model || !coordinator)
        return;
    const QList<QUrl>& urls = entry.urls;
    using C = PanelMenuCommand;
    switch (entry.command) {
    case C::openContainingFolder:
        model->search().close();
        coordinator->navigate(urls.value(0), m_panel);
        break;
    case C::openContainingFolderInNewTab:
        coordinator->newTab(urls.value(0), m_panel);
        break;
    case C::open:
        if (const std::optional<FileItem> item = model->item(urls.value(0)))
            model->open(*item, *coordinator, m_panel);
        break;
    case C::openWithApplication:
        ApplicationCatalog::shared().launch(entry.applicationID, urls);
        break;
    case C::openWithOther:
        openWithOther(urls);
        break;
    case C::quickLook:
        model->quickLook(urls);
        break;
    case C::properties:
        InfoWindowDispatch::show(urls, model->displayItems(), m_window);
        break;
    case C::download:
    case C::removeDownload: {
        // One pass over the listing: a lookup per item would cost the listing per item.
        const FileItemUrlSet chosen(QSet<QUrl>(urls.cbegin(), urls.cend()));
        const QList<FileItem> listed = model->displayItems();
        for (const FileItem& item : listed) {
            if (!chosen.contains(item))
                continue;
            if (entry.command == C::download)
                model->downloadCloudItem(item);
            else
                model->evictCloudItem(item);
        }
        break;
    }
    case C::rename:
        model->startRename(urls.value(0));
        break;
    case C::duplicate:
        model->duplicate(urls);
        break;
    case C::makeSymbolicLink:
        model->createSymbolicLink(urls);
        break;
    case C::copy:
        FilePasteboardService::shared().copy(urls);
        break;
    case C::cut:
        FilePasteboardService::shared().cut(urls);
        break;
    case C::share:
        ShareMenu::present(urls);
        break;
    case C::compress:
        model->compress(urls);
        break;
    case C::quickConvertFormat:
        if (entry.format)
            model->requestQuickConvert(urls, *entry.format);
        break;
    case C::convertImages:
        model->requestImageConvert(urls);
        break;
    case C::addToDeck:
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeAddToDeck,
                                                 QVariant::fromValue(urls));
        break;
    case C::moveToTrash:
        model->moveToTrash(urls);
        break;
    case C::deleteImmediately:
        if (!urls.isEmpty())
            model->setPendingDeleteImmediately(urls);
        break;
    case C::deleteApplication:
        // Asked again: the launcher may have gone while the menu was open.
        if (urls.size() == 1
            && ApplicationOrigin::isApplication(urls.first().toLocalFile(),
                                                ApplicationDataFolders::current()))
            model->setPendingAppDelete(AppDeleterTarget{QUuid::createUuid(), urls.first()});
        break;
    case C::putBack:
        model->putBack(urls);
        break;
    case C::reveal:
        FileViewerReveal::reveal(urls);
        break;
    case C::tagRow:
        model->toggleTag(FileTag{entry.title}, urls);
        break;
    case C::goUp:
        coordinator->goUp(m_panel);
        break;
    case C::goBack:
        coordinator->goBack(m_panel);
        break;
    case C::newFolder:
        model->createNewFolder();
        break;
    case C::newDocument:
        model->createNewDocument();
        break;
    case C::paste:
        model->paste(false);
        break;
    case C::selectAll:
        model->selectAll();
        break;
    case C::toggleHiddenFiles:
        model->toggleHidden();
        break;
    case C::quickLookFolder:
        model->quickLook({model->currentURL()});
        break;
    case C::folderProperties:
        FilePropertiesWindowController::shared().show(model->currentURL());
        break;
    case C::openFolderInFileManager:
        WorkspaceOpener::open(model->currentURL());
        break;
    case C::emptyTrash:
        confirmEmptyTrash();
        break;
    case C::openWith:
    case C::openWithChecking:
    case C::quickConvert:
    case C::tagsHeading:
        break;
    }
}

void PanelMenuPerformer::openWithOther(const QList<QUrl>& urls) const
{
    ApplicationChooserDialog::chooseAndOpen(urls, m_window);
}

void PanelMenuPerformer::confirmEmptyTrash() const
{
    QPointer<FileListViewModel> model = m_model;
    EmptyTrashConfirmation::ask(m_window, [model] {
        if (model)
            model->emptyTrash();
    });
}
