#pragma once

#include "Domain/Models/FileListColumn.h"

#include <QColor>
#include <QHeaderView>

#include <functional>
#include <optional>

// The file table's header in the panel's colours: its own background, titles inset 6 points with
// room for the sort indicator, hairline separators between columns and along the bottom, and a
// menu per column to fit it to its content or hide it (the name column cannot be hidden).
// Sorting, moving and resizing stay with QHeaderView.
class FileTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    // The column shown in a logical section, or nothing.
    using ColumnOfSection = std::function<std::optional<FileListColumn>(int logicalIndex)>;

    explicit FileTableHeaderView(ColumnOfSection columnOfSection, QWidget* parent = nullptr);

    // Nothing means the palette's own colours.
    void setColors(std::optional<QColor> background, std::optional<QColor> text);
    QColor backgroundColor() const;
    QColor textColor() const;

    std::function<void(FileListColumn)> onAutoFitColumn;
    std::function<void(FileListColumn)> onHideColumn;

    // The menu for a right click at `position`, or nothing beyond the last column. For tests and
    // contextMenuEvent.
    QMenu* makeColumnMenu(QPoint position);

    // Where the sort indicator goes in a section: after the title, kept 4 points inside its right
    // edge.
    static QRectF indicatorRect(const QRect& section, double titleWidth, double lineHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ColumnOfSection m_columnOfSection;
    std::optional<QColor> m_background;
    std::optional<QColor> m_text;
    std::optional<FileListColumn> m_menuColumn;
};
