#pragma once

#include "Features/Panes/ViewModels/PaneDividerCursor.h"
#include "Features/Panes/ViewModels/PaneLayoutGeometry.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class PaneDividerHandle;
class PaneSeparatorLine;
class UserDefaults;

// A split layout of panel cells: lays the cells out from the ratios in user defaults, draws each
// divider's hairline over them with its hit strip on top, and lays out again whenever the size
// or one of its ratio keys changes. The cells become its children; a caller that reuses them in
// another layout takes them back before this view goes.
class PaneSplitView : public QWidget {
    Q_OBJECT
public:
    using Layout = std::function<PaneLayoutGeometry(QSizeF, const PaneLayouts::RatioReader&)>;
    using CellProvider = std::function<QWidget*(PanelID)>;

    PaneSplitView(Layout layout, CellProvider cells, UserDefaults& defaults,
                  QWidget* parent = nullptr);
    ~PaneSplitView() override;

    // The geometry of the latest layout pass.
    const PaneLayoutGeometry& geometry() const { return m_geometry; }
    const QList<PaneDividerHandle*>& handles() const { return m_handles; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void relayout();

    Layout m_layout;
    CellProvider m_cells;
    UserDefaults& m_defaults;
    PaneDividerCursor m_cursor;
    PaneLayoutGeometry m_geometry;
    QList<QPointer<QWidget>> m_shownCells;
    QList<PaneSeparatorLine*> m_hairlines;
    QList<PaneDividerHandle*> m_handles;
};
