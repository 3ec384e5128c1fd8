#include "Features/FileList/Views/FileTableHeaderView.h"

#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

TEST(FileTableHeaderView, IndicatorSitsAfterTheTitleInsideTheColumn)
{
    // A short title: 10 points after its end.
    EXPECT_DOUBLE_EQ(FileTableHeaderView::indicatorRect(QRect(100, 0, 200, 24), 40, 16).left(),
                     100 + 6 + 40 + 10);
    // A long title: at the end of the title area, at most 4 points from the right edge.
    EXPECT_DOUBLE_EQ(FileTableHeaderView::indicatorRect(QRect(0, 0, 100, 24), 300, 16).left(),
                     100 - 4 - 8);
    // A very narrow column still keeps the indicator inside.
    EXPECT_DOUBLE_EQ(FileTableHeaderView::indicatorRect(QRect(0, 0, 20, 24), 30, 16).left(), 8);
}

TEST(FileTableHeaderView, ColumnMenuHidesAnyColumnButTheName)
{
    QStandardItemModel model(1, 2);
    QTableView table;
    table.setModel(&model);
    const QList<FileListColumn> columns{FileListColumn::name, FileListColumn::size};
    auto* header = new FileTableHeaderView(
        [&](int logical) -> std::optional<FileListColumn> { return columns.value(logical); });
    table.setHorizontalHeader(header);
    table.resize(600, 200);
    table.show();
    QList<FileListColumn> hidden;
    header->onHideColumn = [&](FileListColumn column) { hidden.append(column); };

    std::unique_ptr<QMenu> nameMenu(header->makeColumnMenu({header->sectionPosition(0) + 5, 5}));
    ASSERT_TRUE(nameMenu);
    EXPECT_EQ(nameMenu->actions().size(), 1);
    std::unique_ptr<QMenu> sizeMenu(header->makeColumnMenu({header->sectionPosition(1) + 5, 5}));
    ASSERT_EQ(sizeMenu->actions().size(), 2);
    sizeMenu->actions().at(1)->trigger();
    EXPECT_EQ(hidden, QList<FileListColumn>({FileListColumn::size}));
    EXPECT_FALSE(header->makeColumnMenu({590, 5}));
}
