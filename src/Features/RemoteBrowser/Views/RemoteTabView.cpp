/*
 * Stacks a remote path bar, a divider and a remote file list, and connects the bar to the view
 * model. A click on the bar asks the model to navigate, and the bar shows a new path only once the
 * model reports it through `currentPathChanged`. Placement and colours are worked out by
 * `placePathBar` and `colourPathBar`, which run at construction and again when their settings
 * change; a palette change also renews the colours.
 */
#include "Features/RemoteBrowser/Views/RemoteTabView.h"

#include "Common/UI/PathBarChipColors.h"
#include "Domain/Models/PathBarPosition.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemotePathBar.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

RemoteTabView::RemoteTabView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                             NavigationCoordinator* coordinator, std::function<void()> onDisconnect,
                             UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_layout(new QVBoxLayout(this))
    , m_pathBar(new RemotePathBar)
    , m_divider(new QFrame)
    , m_list(new RemoteFileListView(viewModel, panelID, coordinator, std::move(onDisconnect),
                                    {&defaults, {}, {}}))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    m_pathBar->setShowsGoUp(true);
    // The signal below reports only later changes, so the starting path is read here; `viewModel`
    // must not be null.
    m_pathBar->setCurrentPath(viewModel->currentPath());
    connect(viewModel, &RemoteBrowserViewModel::currentPathChanged, m_pathBar,
            [this, viewModel] { m_pathBar->setCurrentPath(viewModel->currentPath()); });
    // With the view model as receiver, Qt ends these two connections when it is destroyed, so the
    // captured pointer is not used after that.
    connect(m_pathBar, &RemotePathBar::navigateRequested, viewModel,
            [viewModel](const QString& path) { viewModel->navigate(path); });
    connect(m_pathBar, &RemotePathBar::goUpRequested, viewModel,
            [viewModel] { viewModel->navigateUp(); });
    // `m_defaults` is held by reference and must outlive this view. The key decides the work: a
    // new position moves the widgets, a new colour only restyles the bar, and other keys do
    // nothing.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == PathBarPositionSetting::key)
            placePathBar();
        if (key == Setting::pathBarBackgroundColor.key
            || key == Setting::pathBarItemForegroundColor.key)
            colourPathBar();
    });
    // The layout is still empty here; this call adds the three widgets and so makes them children
    // of this view.
    placePathBar();
    colourPathBar();
}

void RemoteTabView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // "system" colours come from the palette, which a change of appearance replaces.
    if (event->type() == QEvent::PaletteChange)
        colourPathBar();
}

void RemoteTabView::colourPathBar()
{
    // Settings and palette are both read afresh, so a change of either can simply call this.
    const PathBarChipColors chips = PathBarChipColors::from(m_defaults, palette());
    m_pathBar->setColors(chips.background, chips.foreground);
}

void RemoteTabView::placePathBar()
{
    m_atBottom = pathBarPositionFromRawOrDefault(m_defaults.string(PathBarPositionSetting::key))
                 == PathBarPosition::bottom;
    // Taking a widget out of a layout neither deletes nor hides it, so the list keeps its state
    // when the order changes. On the first call there is nothing to take out.
    m_layout->removeWidget(m_pathBar);
    m_layout->removeWidget(m_divider);
    m_layout->removeWidget(m_list);
    if (m_atBottom) {
        // In both orders only the list has a stretch factor, so it takes the spare height.
        m_layout->addWidget(m_list, 1);
        m_layout->addWidget(m_divider);
        m_layout->addWidget(m_pathBar);
    } else {
        m_layout->addWidget(m_pathBar);
        m_layout->addWidget(m_divider);
        m_layout->addWidget(m_list, 1);
    }
}
