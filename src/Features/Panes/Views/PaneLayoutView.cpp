/*
 * Switches the pane area between the bare left panel and a split view of cells. setMode rebuilds
 * the split view on each change of mode, while panels and cells are created on demand, kept in
 * hashes and reused.
 */
#include "Features/Panes/Views/PaneLayoutView.h"

#include "Features/Panes/ViewModels/PaneLayoutGeometry.h"
#include "Features/Panes/Views/PaneSplitView.h"
#include "Features/Panes/Views/PanelCell.h"

PaneLayoutView::PaneLayoutView(PanelFactory panels, NavigationCoordinator& coordinator,
                               UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_panels(std::move(panels))
    , m_coordinator(coordinator)
    , m_defaults(defaults)
{
    m_mode = PaneStartupMode::dual; // so that the first setMode builds the view
    setMode(PaneStartupMode::single);
}

QWidget* PaneLayoutView::panel(PanelID id)
{
    if (QWidget* existing = m_panelViews.value(id))
        return existing;
    QWidget* view = m_panels(id);
    m_panelViews.insert(id, view);
    return view;
}

PanelCell* PaneLayoutView::cell(PanelID id)
{
    if (PanelCell* existing = m_cells.value(id))
        return existing;
    auto* created = new PanelCell(id, panel(id), m_coordinator, m_defaults, this);
    m_cells.insert(id, created);
    return created;
}

void PaneLayoutView::setMode(PaneStartupMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Cells must come back under this view before the split view is deleted, since a QWidget
    // deletes its children and m_cells would keep dangling pointers.
    for (PanelCell* existing : std::as_const(m_cells)) {
        existing->hide();
        existing->setParent(this);
    }
    // Deleting also nulls the QPointer, which is how resizeEvent knows to size the left panel
    // directly.
    delete m_split;
    QWidget* left = panel(PanelID::left);
    if (mode == PaneStartupMode::single) {
        // The left panel alone, outside its cell.
        left->setParent(this);
        left->setGeometry(rect());
        left->show();
        return;
    }
    // The single layout took the left panel out of its cell, so an existing cell gets it back
    // here. Without one, cell() creates it around the panel later.
    if (PanelCell* leftCell = m_cells.value(PanelID::left);
        leftCell && left->parent() != leftCell) {
        left->setParent(leftCell);
        left->setGeometry(leftCell->rect());
    }
    m_split = new PaneSplitView(
        PaneLayouts::forMode(mode), [this](PanelID id) -> QWidget* { return cell(id); }, m_defaults,
        this);
    m_split->setGeometry(rect());
    m_split->show();
}

void PaneLayoutView::resizeEvent(QResizeEvent*)
{
    if (m_split)
        m_split->setGeometry(rect());
    else if (QWidget* left = m_panelViews.value(PanelID::left))
        left->setGeometry(rect());
}
