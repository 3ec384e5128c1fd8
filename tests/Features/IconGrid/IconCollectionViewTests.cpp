#include "Common/UI/RenameTextField.h"
#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"
#include "Infrastructure/Thumbnails/ThumbnailDecodeGate.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<FileItem> makeItems(int count)
{
    QList<FileItem> items;
    for (int i = 0; i < count; ++i) {
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(QStringLiteral("/folder/item%1.txt").arg(i)));
        item.name = item.url().fileName();
        item.contentType = QStringLiteral("text/plain");
        items.append(item);
    }
    return items;
}

class IconCollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        thumbnails.setGenerator(
            [](const QUrl&, double) { return QtFuture::makeReadyFuture(std::optional<QImage>()); });
        inputs.items = makeItems(10);
        IconCollectionView::Callbacks callbacks;
        callbacks.onActivate = [this](const FileItem& item) { activated << item.url(); };
        callbacks.onReturnKey = [this] { ++returns; };
        callbacks.onQuickLook = [this] { ++quickLooks; };
        callbacks.onSelectionChange = [this](const QSet<QUrl>& selection) {
            selections << selection;
            inputs.selection = selection;
        };
        callbacks.onRenameCancel = [this] { ++renameCancels; };
        grid = std::make_unique<IconCollectionView>(inputs, callbacks, thumbnails);
        grid->resize(412 + grid->verticalScrollBar()->sizeHint().width(), 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        grid->apply(inputs); // relayout at the real width
    }

    QPoint center(int index) const { return grid->itemViewportRect(index).center(); }

    IconThumbnailProvider thumbnails{std::make_shared<ThumbnailDecodeGate>(2)};
    IconCollectionView::Inputs inputs;
    std::unique_ptr<IconCollectionView> grid;
    QList<QUrl> activated;
    QList<QSet<QUrl>> selections;
    int returns = 0;
    int quickLooks = 0;
    int renameCancels = 0;
};

TEST_F(IconCollectionViewTest, AnEqualUpdateReloadsNothingAndANewListClearsOnlyTheAnchor)
{
    ASSERT_EQ(grid->gridLayout().itemsPerRow(), 4);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, center(2));
    ASSERT_EQ(grid->selectionState().anchor(), 2);
    const int reloads = grid->fullReloadCount();
    grid->apply(inputs);
    EXPECT_EQ(grid->fullReloadCount(), reloads);
    EXPECT_EQ(grid->selectionState().anchor(), 2);

    inputs.items[4].size = 10; // one item's size changed
    grid->apply(inputs);
    EXPECT_EQ(grid->fullReloadCount(), reloads + 1);
    EXPECT_EQ(grid->selectionState().anchor(), std::nullopt);
    EXPECT_EQ(grid->selectionState().keyboardCursor(), 2);

    inputs.fontSize = 15;
    grid->apply(inputs);
    EXPECT_EQ(grid->fullReloadCount(), reloads + 2);
    EXPECT_EQ(grid->itemViewportRect(0).size(), QSize(88, 124));
}

TEST_F(IconCollectionViewTest, MouseAndKeysSelectOpenAndReport)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, center(5));
    EXPECT_EQ(inputs.selection, QSet<QUrl>{inputs.items[5].url()});

    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(inputs.selection, QSet<QUrl>{inputs.items[1].url()});
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(inputs.selection.size(), 5); // 1 to 5

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, center(8));
    EXPECT_EQ(inputs.selection.size(), 8); // anchor 1 to 8

    QTest::keyClick(grid.get(), Qt::Key_Return);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(quickLooks, 1);

    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, center(3));
    EXPECT_EQ(activated, QList<QUrl>{inputs.items[3].url()});

    // Empty space below the last row clears the selection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(400, 290));
    EXPECT_TRUE(inputs.selection.isEmpty());
    EXPECT_EQ(grid->selectionState().anchor(), std::nullopt);
}

TEST_F(IconCollectionViewTest, APushedSelectionIsNotEchoedBack)
{
    inputs.selection = {inputs.items[1].url(), QUrl::fromLocalFile("/elsewhere")};
    grid->apply(inputs);
    EXPECT_EQ(grid->selectionState().selected().toSet(), QSet<int>{1});
    EXPECT_TRUE(selections.isEmpty());
}

TEST_F(IconCollectionViewTest, RenameRefreshesOnlyTheCellsInvolved)
{
    const int cells = grid->cellReloadCount();
    inputs.renamingItemID = inputs.items[2].url();
    inputs.renameDraft = inputs.items[2].name;
    grid->apply(inputs);
    EXPECT_EQ(grid->cellReloadCount(), cells + 1);
    ASSERT_NE(grid->renameField(), nullptr);
    EXPECT_EQ(grid->renameField()->text(), inputs.items[2].name);

    inputs.renamingItemID = inputs.items[6].url();
    grid->apply(inputs);
    EXPECT_EQ(grid->cellReloadCount(), cells + 3);

    QTest::keyClick(grid->renameField(), Qt::Key_Escape);
    EXPECT_EQ(renameCancels, 1);
}

TEST_F(IconCollectionViewTest, ARevealIsActedOnOncePerTokenAndNotForOneThatPredatesTheGrid)
{
    inputs.items = makeItems(200);
    inputs.reveal = IconCollectionView::RevealRequest{inputs.items[150].url(), 1};
    IconCollectionView fresh(inputs, {}, thumbnails);
    fresh.resize(430, 300);
    QApplication::processEvents();
    EXPECT_EQ(fresh.verticalScrollBar()->value(), 0);

    inputs.reveal = IconCollectionView::RevealRequest{inputs.items[150].url(), 2};
    fresh.apply(inputs);
    QApplication::processEvents();
    const int scrolled = fresh.verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    fresh.verticalScrollBar()->setValue(0);
    fresh.apply(inputs);
    QApplication::processEvents();
    EXPECT_EQ(fresh.verticalScrollBar()->value(), 0);
}

} // namespace
