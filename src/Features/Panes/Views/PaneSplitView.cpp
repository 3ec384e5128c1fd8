/*
 * Turns the geometry from a layout function into placed child widgets. Construction, a resize and
 * a change of a ratio key used by the latest pass all lead to relayout(), which fetches one widget
 * per cell from the provider, then places a hairline and a handle for each divider. The handles
 * share one cursor object held here, which is reset when the view hides or goes away.
 */
#include "Features/Panes/Views/PaneSplitView.h"

#include "Features/Panes/Views/PaneDividerHandle.h"
#include "Features/Panes/Views/PaneSeparatorLine.h"
#include "Infrastructure/Platform/UserDefaults.h"

PaneSplitView::PaneSplitView(Layout layout, CellProvider cells, UserDefaults& defaults,
                             QWidget* parent)
    : QWidget(parent)
    , m_layout(std::move(layout))
    , m_cells(std::move(cells))
    , m_defaults(defaults)
{
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        for (const PaneDividerGeometry& divider : m_geometry.dividers) {
            if (divider.ratioKey == key) {
                relayout();
                return;
            }
        }
    });
    relayout();
}

PaneSplitView::~PaneSplitView()
{
    m_cursor.reset();
}

void PaneSplitView::resizeEvent(QResizeEvent*)
{
    relayout();
}

void PaneSplitView::hideEvent(QHideEvent*)
{
    m_cursor.reset();
}

void PaneSplitView::relayout()
{
    // A missing or non-numeric value reads as nullopt, which leaves the choice of a ratio to the
    // layout.
    const PaneLayouts::RatioReader ratio = [this](const QString& key) -> std::optional<double> {
        const std::optional<QVariant> value = m_defaults.object(key);
        if (!value || !UserDefaults::isNumber(*value))
            return std::nullopt;
        return value->toDouble();
    };
    m_geometry = m_layout(QSizeF(size()), ratio);

    m_shownCells.clear();
    for (const PaneCellGeometry& cell : m_geometry.cells) {
        QWidget* widget = m_cells(cell.panel);
        if (!widget)
            continue;
        // setParent() hides a widget, hence the show() that follows.
        if (widget->parent() != this)
            widget->setParent(this);
        widget->setGeometry(cell.frame);
        widget->show();
        m_shownCells.append(widget);
    }

    // Hairlines and handles are appended in pairs, so one index addresses both lists, and later
    // passes reuse them.
    while (m_hairlines.size() < m_geometry.dividers.size()) {
        m_hairlines.append(new PaneSeparatorLine(this));
        m_handles.append(new PaneDividerHandle(m_cursor, m_defaults, this));
    }
    for (qsizetype i = 0; i < m_geometry.dividers.size(); ++i) {
        const PaneDividerGeometry& divider = m_geometry.dividers.at(i);
        m_hairlines.at(i)->setGeometry(divider.hairline.toRect());
        m_handles.at(i)->setDivider(divider);
    }
    // Stacking order: cells, then each divider's hairline and strip, divider after divider.
    for (qsizetype i = 0; i < m_geometry.dividers.size(); ++i) {
        m_hairlines.at(i)->show();
        m_hairlines.at(i)->raise();
        m_handles.at(i)->show();
        m_handles.at(i)->raise();
    }
}
