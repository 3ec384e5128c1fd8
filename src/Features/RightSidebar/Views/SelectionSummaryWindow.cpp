/*
 * Wraps a statistics view and its loader in a parentless window. The constructor starts the load,
 * and each signal from the loader copies its current statistics into the view, so figures can fill
 * in while the window is already open. `open` creates the window on the heap and shows it.
 */
#include "Features/RightSidebar/Views/SelectionSummaryWindow.h"

#include "Common/UI/ScreenPlacement.h"
#include "Common/UI/ToolWindowCloseKey.h"
#include "Domain/Support/Localization.h"
#include "Features/RightSidebar/ViewModels/SelectionStatsLoader.h"
#include "Features/RightSidebar/Views/MultiSelectionStatsView.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

SelectionSummaryWindow::SelectionSummaryWindow(const QList<FileItem>& items,
                                               UserDefaults& defaults)
    : QWidget(nullptr, Qt::Window)
    , m_view(new MultiSelectionStatsView(defaults, this))
    , m_loader(new SelectionStatsLoader(DirectorySizeService::shared(), this))
{
    setObjectName(QStringLiteral("selectionSummaryWindow"));
    // With no parent to own the window, closing it is what frees it, along with the view and
    // loader as its children.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(L10n::format(QStringLiteral("get_info.summary.title %lld"),
                                {L10n::count(items.size())}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_view);
    layout->addStretch(1);
    resize(300, 320);
    // Connected before `load`, so a signal sent during that call is not missed.
    connect(m_loader, &SelectionStatsLoader::statsChanged, this,
            [this] { m_view->setStats(m_loader->stats()); });
    m_loader->load(items);
}

void SelectionSummaryWindow::keyPressEvent(QKeyEvent* event)
{
    if (ToolWindowCloseKey::matches(*event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

SelectionSummaryWindow* SelectionSummaryWindow::open(const QList<FileItem>& items)
{
    // The returned pointer is valid only until the window closes; a caller that keeps it must
    // track its destruction.
    auto* window = new SelectionSummaryWindow(items, UserDefaults::standard());
    ScreenPlacement::placeWindowOver(*window, QApplication::activeWindow());
    window->show();
    window->raise();
    return window;
}
