#include "Features/FileList/Views/FileOperationListeners.h"

#include "Common/UI/ShareMenu.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileProperties/Views/InfoWindowDispatch.h"
#include "Infrastructure/Platform/FileViewerReveal.h"

#include <QApplication>

namespace {

// Runs `work` on a later turn of the main loop, as the commands that wait on the file system do,
// so the handler returns at once.
void inTask(QObject* context, std::function<void()> work)
{
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

FileOperationListeners::Services FileOperationListeners::Services::standard()
{
    return {&ShareMenu::present,
            [](const QList<QUrl>& urls, const QList<FileItem>& displayed) {
                InfoWindowDispatch::show(urls, displayed, QApplication::activeWindow());
            },
            &FileViewerReveal::reveal};
}

FileOperationListeners::FileOperationListeners(FileListViewModel* viewModel,
                                               NavigationCoordinator* coordinator, PanelID panelID,
                                               QObject* parent, Services services)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_coordinator(coordinator)
    , m_panelID(panelID)
    , m_services(std::move(services))
{
    using namespace NotificationName;
    listen(tessaplumeFileCopy, [](FileListViewModel& model) {
        const QList<QUrl> selection = model.selectedURLs();
        if (!selection.isEmpty())
            FilePasteboardService::shared().copy(selection);
    });
    listen(tessaplumeFileCut, [](FileListViewModel& model) {
        const QList<QUrl> selection = model.selectedURLs();
        if (!selection.isEmpty())
            FilePasteboardService::shared().cut(selection);
    });
    listen(tessaplumeFilePaste, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->paste(false);
        });
    });
    listen(tessaplumeFilePasteMove, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->paste(true);
        });
    });
    listen(tessaplumeFileRename, [](FileListViewModel& model) { model.startRename(); });
    listen(tessaplumeFileDuplicate, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->duplicate(model->selectedURLs());
        });
    });
    listen(tessaplumeFileMoveToTrash, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->moveToTrash(model->selectedURLs());
        });
    });
    listen(tessaplumeFileDeleteImmediately, [](FileListViewModel& model) {
        const QList<QUrl> selection = model.selectedURLs();
        if (!selection.isEmpty())
            model.setPendingDeleteImmediately(selection);
    });
    listen(tessaplumeFileOpen, [this](FileListViewModel& model) {
        const std::optional<FileItem> item = model.selectedItem();
        if (item && m_coordinator)
            model.open(*item, *m_coordinator, m_panelID);
    });
    listen(tessaplumeFileNewFolder, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->createNewFolder();
        });
    });
    listen(tessaplumeFileShare, [this](FileListViewModel& model) {
        if (m_services.share)
            m_services.share(model.selectedURLs());
    });
    listen(tessaplumeFileCompress, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->compress(model->selectedURLs());
        });
    });
    listen(tessaplumeFileGetInfo, [this](FileListViewModel& model) {
        const QList<QUrl> selection = model.selectedURLs();
        if (!selection.isEmpty() && m_services.showInfo)
            m_services.showInfo(selection, model.displayItems());
    });
    listen(tessaplumeFileRevealInFileManager, [this](FileListViewModel& model) {
        const QList<QUrl> selection = model.selectedURLs();
        if (!selection.isEmpty() && m_services.revealInFileManager)
            m_services.revealInFileManager(selection);
    });
    listen(tessaplumeToggleHidden, [this](FileListViewModel& model) {
        inTask(this, [model = QPointer(&model)] {
            if (model)
                model->toggleHidden();
        });
    });
    listen(tessaplumeSelectAll, [](FileListViewModel& model) { model.selectAll(); });

    NotificationCenter::defaultCenter().addObserver(tessaplumeReloadPanels, this,
                                                    [this](const Notification&) {
                                                        inTask(this, [model = m_viewModel] {
                                                            if (model)
                                                                model->reload();
                                                        });
                                                    });
}

void FileOperationListeners::listen(const QString& name,
                                    std::function<void(FileListViewModel&)> action)
{
    NotificationCenter::defaultCenter().addObserver(
        name, this, [this, action = std::move(action)](const Notification& notification) {
            if (PanelNotificationObject::unbox(notification.object) != m_panelID || !m_viewModel)
                return;
            FileListViewModel* target = m_commandTarget ? m_commandTarget() : nullptr;
            action(target ? *target : *m_viewModel);
        });
}
