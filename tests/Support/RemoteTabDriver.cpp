#include "RemoteTabDriver.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

namespace RemoteTabDriver {

RemoteFileListView* openInNewTab(MainWindow& window, RemoteBrowserViewModel* browser)
{
    window.coordinator().setActivePanel(PanelID::left);
    const TabStatePtr tab = window.coordinator().newTab(std::nullopt, PanelID::left);
    tab->setRemoteBrowser(browser);
    RemoteFileListView* view = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (auto* candidate : window.findChildren<RemoteFileListView*>())
                if (candidate->viewModel() == browser && candidate->isVisible())
                    view = candidate;
            return view && browser->state().kind == RemoteBrowserViewModel::State::Case::ready;
        },
        20'000);
    return shown ? view : nullptr;
}

QStringList shownNames(RemoteFileListView& view)
{
    QAbstractItemModel* rows = view.table()->model();
    QStringList shown;
    for (int row = 0; row < rows->rowCount(); ++row)
        shown.append(rows->index(row, 0).data().toString());
    return shown;
}

bool dropOn(RemoteFileListView& view, QMimeData& files)
{
    QWidget* viewport = view.table()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return true;
}

} // namespace RemoteTabDriver
