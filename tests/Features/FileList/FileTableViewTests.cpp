/*
 * Tests the file table from its model and column fitting up to the live widget. The plain tests
 * call the model, the cell texts and the width rules directly. The fixture tests show a real view
 * built from Inputs, send it mouse, key and drag events, and read what it reported from a
 * Recorder. Data goes in through apply and comes back only through the callbacks, so a test can
 * tell a user's change from one it applied itself.
 */
#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/FileList/ViewModels/FileTableColumnContent.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/FileTableHeaderView.h"
#include "Features/FileList/Views/FileTableView.h"

#include <QDir>
#include <QFontMetricsF>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Makes an entry of /data. Files get a size of 1200 and folders none, so set any special size
// after calling this.
FileItem item(const QString& name, bool isDirectory = false)
{
    FileItem result;
    result.setUrl(QUrl::fromLocalFile(QStringLiteral("/data/") + name));
    result.name = name;
    result.isDirectory = isDirectory;
    if (!isDirectory)
        result.size = 1200;
    result.contentType =
        isDirectory ? QStringLiteral("inode/directory") : QStringLiteral("text/plain");
    return result;
}

// Keeps what the view reports, in order. The callbacks capture `this`, so a Recorder must stay in
// place and outlive the view that uses it.
struct Recorder {
    QList<QSet<QUrl>> selections;
    QList<FileListSortDescriptor> sorts;
    QList<QString> activated;
    QList<std::pair<QList<QUrl>, QUrl>> drops;
    QList<bool> dropMoves;
    int quickLooks = 0, returns = 0;

    FileTableView::Callbacks callbacks()
    {
        FileTableView::Callbacks c;
        c.onSelectionChange = [this](const QSet<QUrl>& s) { selections.append(s); };
        c.onSortChange = [this](const FileListSortDescriptor& d) { sorts.append(d); };
        c.onActivate = [this](const FileItem& i) { activated.append(i.name); };
        c.onQuickLook = [this] { ++quickLooks; };
        c.onReturnKey = [this] { ++returns; };
        // `drops` and `dropMoves` grow together: the same index in both describes one drop.
        c.onDrop = [this](const QList<QUrl>& urls, const QUrl& to, FileDropAction action) {
            drops.append({urls, to});
            dropMoves.append(action == FileDropAction::move);
        };
        return c;
    }
};

class FileTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests address these rows by number: 0 is the folder Alpha, 1 is b.txt and 2 is
        // c.txt.
        inputs.items = {item("Alpha", true), item("b.txt"), item("c.txt")};
        inputs.currentFolder = QUrl::fromLocalFile("/data");
        view = std::make_unique<FileTableView>(inputs, recorder.callbacks());
        view->resize(900, 300);
        view->show();
        // Lets the event loop handle the show and layout events before a test asks for cell
        // positions.
        QTest::qWait(5);
    }

    // A point 30 pixels into the Name cell, which falls on the name itself, even a short one; the
    // blank to its right behaves differently for presses and drops.
    QPoint nameTextPoint(int row) const
    {
        const QRect cell = view->visualRect(view->tableModel().index(row, 0));
        return QPoint(cell.left() + 30, cell.center().y());
    }

    FileTableView::Inputs inputs;
    Recorder recorder;
    // Declared last so that it is destroyed first, while the recorder its callbacks point to still
    // exists.
    std::unique_ptr<FileTableView> view;
};

} // namespace

TEST(FileTableModel, ReloadRefreshesOnlyRowsWhoseShownFieldsChanged)
{
    FileTableModel model;
    model.setItems({item("a.txt"), item("b.txt")});
    // The spies are attached after the first setItems, so its reset is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QList<FileItem> reloaded{item("a.txt"), item("b.txt")};
    // Since comparing items with == would miss this change, the model has to compare the shown
    // fields itself. Two fields of row 1 change, yet one dataChanged is expected and no reset,
    // because the rows are still the same files.
    reloaded[1].contentType = QStringLiteral("application/pdf"); // equal by FileItem's rule
    reloaded[1].creationDate = QDateTime::currentDateTimeUtc();
    model.setItems(reloaded);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.items().at(1).contentType, QStringLiteral("application/pdf"));

    // The set of rows differs now, so a reset is right.
    model.setItems({item("b.txt")});
    EXPECT_EQ(resets.count(), 1);
}

TEST(FileTableCellText, AnItemsFolderWritesHomeAsTilde)
{
    const QString home = QDir::homePath();
    struct Case {
        QString path;
        QString folder;
    };
    // The last case guards the prefix check: with a home of /home/u, the folder /home/ux starts
    // with the same letters but is not inside it and must not be shortened.
    for (const Case& c : {Case{home + "/a.txt", "~"}, Case{home + "/Documents/b/a.txt", "~/Documents/b"},
                          Case{"/srv/data/a.txt", "/srv/data"}, Case{home + "x/a.txt", home + "x"}}) {
        FileItem file;
        file.setUrl(QUrl::fromLocalFile(c.path));
        EXPECT_EQ(FileTableCellText::folder(file), c.folder) << c.path.toStdString();
    }
}

// Each date column shows its own date; the Trash's columns stay empty for an item never trashed.
TEST(FileTableCellText, EachDateColumnShowsItsDate)
{
    FileItem file;
    file.setUrl(QUrl::fromLocalFile("/srv/data/a.txt"));
    // The four dates lie on different days, from one before to two after, so a column that reads
    // the wrong one shows a different text.
    const QDateTime base(QDate(2024, 5, 6), QTime(7, 8), Qt::UTC);
    file.modificationDate = base;
    file.creationDate = base.addDays(-1);
    file.accessDate = base.addDays(1);
    file.addedDate = base.addDays(2);
    for (FileListColumn column : {FileListColumn::modified, FileListColumn::created,
                                  FileListColumn::lastUsed, FileListColumn::dateAdded}) {
        EXPECT_EQ(FileTableCellText::text(file, column), FileTableCellText::date(*file.date(column)))
            << rawName(column).toStdString();
    }
    EXPECT_EQ(FileTableCellText::text(file, FileListColumn::originalLocation), QString());
}

TEST(FileTableColumns, FittingRules)
{
    QList<FileItem> items{item("a"), item("b"), item("c")};
    items[0].setTagColorIndices({1});
    items[1].setTagColorIndices({1, 2, 3, 4});
    // The widest item decides: the one with four tags sets 33.6 here, and a fifth tag on another
    // item raises it to 61.6.
    EXPECT_DOUBLE_EQ(FileTableColumns::maxContentWidth(FileListColumn::tags, items, QFont()), 33.6);
    items[2].setTagColorIndices({1, 2, 3, 4, 5});
    EXPECT_DOUBLE_EQ(FileTableColumns::maxContentWidth(FileListColumn::tags, items, QFont()), 61.6);
    // With no items the name column gets 120. A name of 300 letters is held to 580 in a view 600
    // wide, 20 less than the view, but gets 600 when the view is only 50 wide, so the view's width
    // does not limit it there.
    EXPECT_EQ(FileTableColumns::autoNameColumnWidth({}, QFont(), 800), 120);
    QList<FileItem> longName{item(QString(300, u'W'))};
    EXPECT_EQ(FileTableColumns::autoNameColumnWidth(longName, QFont(), 600), 580);
    EXPECT_EQ(FileTableColumns::autoNameColumnWidth(longName, QFont(), 50), 600);
}

// A long listing is fitted from candidates rather than every row's text: its widest size and
// date still fit where an even spread of rows does not look.
TEST(FileTableColumns, ALongListingFitsItsWidestSizeAndDate)
{
    QList<FileItem> items;
    for (int i = 0; i < 50000; ++i) {
        FileItem each = item(QStringLiteral("f%1").arg(i));
        each.size = 7;
        each.modificationDate = QDateTime(QDate(2026, 1, 1), QTime(1, 5));
        items << each;
    }
    // Row 1 alone is wide. It sits right beside the first row, where evenly spaced samples of
    // 50000 rows would step over it.
    items[1].size = Q_INT64_C(987654321098);
    items[1].modificationDate = QDateTime(QDate(2027, 12, 25), QTime(20, 47));
    const QFont font;
    const QFontMetricsF metrics(font);
    for (FileListColumn column : {FileListColumn::size, FileListColumn::modified}) {
        // Rows from 2 on have the same size and date as row 0, so the wider of rows 0 and 1 is the
        // widest of all. The fitted width may be larger, as it can include padding.
        const double widest = std::max(
            metrics.horizontalAdvance(FileTableCellText::text(items[0], column)),
            metrics.horizontalAdvance(FileTableCellText::text(items[1], column)));
        EXPECT_GE(FileTableColumns::maxContentWidth(column, items, font), widest)
            << rawName(column).toStdString();
    }
}

// A long listing's rows show at once and its columns are fitted once the pool has read it; a
// resize fits the name column again from what was read.
TEST_F(FileTableViewTest, ALongListingIsFittedOnceReadAndRefittedOnResize)
{
    QList<FileItem> items;
    for (int i = 0; i < 5000; ++i)
        items << item(QStringLiteral("f%1.txt").arg(i));
    // One row far down carries both the longest name and the largest size. The size is set after
    // the item is replaced, since item() would put 1200 back.
    items[4321] = item(QString(120, u'W'));
    items[4321].size = Q_INT64_C(987654321098);
    inputs.items = items;
    view->apply(inputs);
    // Checked straight after apply, without waiting: the rows must not depend on the fitting.
    EXPECT_EQ(view->tableModel().rowCount(), 5000);

    // The test reads the same items itself, so the expected widths come from the real rules and
    // font rather than fixed numbers.
    const FileTableColumnContent content = FileTableColumnContent::of(items);
    FileTableHeaderView& header = view->headerView();
    const int size = FileTableModel::sectionOf(FileListColumn::size);
    const int name = FileTableModel::sectionOf(FileListColumn::name);
    // Reads the viewport's width at each call, so the same lambda gives the new target after the
    // resize below. Rounded because header sections have whole-pixel sizes.
    const auto nameFitted = [&] {
        return int(
            std::lround(content.nameColumnWidth(view->cellFont(), view->viewport()->width())));
    };
    // Polled, because the widths arrive from a background thread at no fixed moment.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return header.sectionSize(size)
                   == int(std::lround(
                       content.fittedWidth(FileListColumn::size, view->cellFont(), header.font())))
               && header.sectionSize(name) == nameFitted();
    }));
    // Shows that the column really grew, so the match above cannot be the untouched starting
    // width.
    EXPECT_GT(header.sectionSize(size), FileTableColumns::spec(FileListColumn::size).initialWidth);

    view->resize(500, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return header.sectionSize(name) == nameFitted(); }));
    // The name of 120 letters would be far wider, so the column must have followed the view from
    // 900 down to 500.
    EXPECT_LT(header.sectionSize(name), 500);
}

TEST_F(FileTableViewTest, SelectionFlowsBothWaysWithoutEchoes)
{
    // The second URL is in no row; it must be ignored without disturbing the selection of row 1.
    inputs.selection = {inputs.items.at(1).url(), QUrl::fromLocalFile("/elsewhere")};
    view->apply(inputs);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(recorder.selections.isEmpty()) << "applying must not report back";

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, nameTextPoint(2));
    // Replacing row 1 by row 2 is one report, not one for the deselection and another for the
    // selection.
    ASSERT_EQ(recorder.selections.size(), 1);
    EXPECT_EQ(recorder.selections.last(), QSet<QUrl>({inputs.items.at(2).url()}));
}

TEST_F(FileTableViewTest, HeaderClicksFlipOrChooseTheSort)
{
    FileTableHeaderView& header = view->headerView();
    // Clicks 10 pixels inside the section, clear of the border where a press would resize the
    // column.
    auto click = [&](FileListColumn column) {
        const int logical = FileTableModel::sectionOf(column);
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(logical) + 10, header.height() / 2));
    };
    click(FileListColumn::name);
    click(FileListColumn::size);
    ASSERT_EQ(recorder.sorts.size(), 2);
    // The table starts sorted by name, so clicking that header flips the direction to false, while
    // a newly chosen column starts with true.
    EXPECT_EQ(recorder.sorts.at(0), (FileListSortDescriptor{FileListColumn::name, false}));
    EXPECT_EQ(recorder.sorts.at(1), (FileListSortDescriptor{FileListColumn::size, true}));
}

TEST_F(FileTableViewTest, KeysDoubleClicksAndMarquee)
{
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, nameTextPoint(0));
    // Lies below the three rows, so it must open nothing.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(30, 280));
    // The blank of a Name cell, right of its short name, opens the item too; right of the last
    // column lies the folder's blank.
    const QRect second = view->visualRect(view->tableModel().index(1, 0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       QPoint(second.right() - 6, second.center().y()));
    // Makes sure there is blank space right of the last column, or the next double-click would
    // land on a cell.
    ASSERT_LT(view->columnsRight() + 10, view->viewport()->width());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       QPoint(view->columnsRight() + 10, second.center().y()));
    // Four double-clicks, two openings: the ones below the rows and beyond the columns add
    // nothing.
    EXPECT_EQ(recorder.activated, QList<QString>({"Alpha", "b.txt"}));
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(recorder.quickLooks, 1);
    EXPECT_EQ(recorder.returns, 1);

    // A press right of a short name starts a marquee; dragging it over rows selects them.
    const QRect first = view->visualRect(view->tableModel().index(0, 0));
    const QPoint start(first.right() - 6, first.center().y());
    // The press has to land on the blank part of the cell, since on the name it would not start a
    // marquee.
    EXPECT_TRUE(view->isEmptyRowArea(start, 0));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // Two row heights below the middle of row 0 is the middle of row 2, so the marquee touches
    // rows 0, 1 and 2, hence the three selected below.
    QTest::mouseMove(view->viewport(), start + QPoint(-5, view->rowHeight(0) * 2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                        start + QPoint(-5, view->rowHeight(0) * 2));
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 3);
}

TEST_F(FileTableViewTest, DropsGoIntoTheFolderUnderTheNameOrTheCurrentFolder)
{
    // Sends enter, move and drop in the order of a real drag. sendEvent returns after delivery, so
    // the mime data on the stack lives long enough.
    auto drop = [&](QPoint at, Qt::DropActions actions, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent dropEvent(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &dropEvent);
    };
    const QUrl outside = QUrl::fromLocalFile("/other/x.txt");
    // Over the folder's name with both actions offered, the drop goes into Alpha as a move. Over
    // b.txt, a file, it goes to the current folder, and as a copy because nothing else is offered.
    // The third adds no record, which leaves two.
    drop(nameTextPoint(0), Qt::CopyAction | Qt::MoveAction, {outside});
    drop(nameTextPoint(1), Qt::CopyAction, {outside});
    drop(nameTextPoint(0), Qt::MoveAction, {inputs.items.at(0).url()}); // a folder onto itself
    ASSERT_EQ(recorder.drops.size(), 2);
    EXPECT_EQ(recorder.drops.at(0).second, inputs.items.at(0).url());
    EXPECT_TRUE(recorder.dropMoves.at(0));
    EXPECT_EQ(recorder.drops.at(1).second, inputs.currentFolder);
    EXPECT_FALSE(recorder.dropMoves.at(1)) << "a copy-only source is never moved";
}

TEST_F(FileTableViewTest, KeysMoveBetweenRowsWithoutScrollingSideways)
{
    // Narrow enough that the columns overflow; without a scroll range the checks for 0 below would
    // prove nothing.
    view->resize(260, 300);
    view->setFocus();
    view->setCurrentIndex(view->tableModel().index(0, 0));
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0) << "the columns must overflow";
    // Each key starts from the row the previous one left, so the order matters: End goes from 0 to
    // 2, Right stays there, Up gives 1, Home 0, Left stays, and Down gives 1.
    for (const auto& [key, row] : std::initializer_list<std::pair<Qt::Key, int>>{
             {Qt::Key_End, 2}, {Qt::Key_Right, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0},
             {Qt::Key_Left, 0}, {Qt::Key_Down, 1}}) {
        QTest::keyClick(view.get(), key);
        EXPECT_EQ(view->currentIndex().row(), row) << key;
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0) << key;
    }
}
