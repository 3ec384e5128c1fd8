#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Features/Deck/ViewModels/InstantListSource.h"
#include "Features/Deck/Views/InstantListMenu.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TrayInstantListSource.h"
#include "Features/Tray/Views/TrayNodeRow.h"
#include "Features/Tray/Views/TraySymbolLabel.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

int leadingInset(const TrayNodeRow& row)
{
    const QWidget* target = row.clickTarget() ? static_cast<const QWidget*>(row.clickTarget())
                                              : static_cast<const QWidget*>(&row);
    return target->layout()->contentsMargins().left();
}

// The menu-bar source's folder roots; records what is opened instead of opening it.
class RecordingSource : public InstantListSource {
public:
    explicit RecordingSource(QStringList& events)
        : m_events(events)
    {
    }
    std::optional<QUrl> instantListRootURL(BookmarkItem& item) override
    {
        return TrayInstantListSource::shared().instantListRootURL(item);
    }
    void openChild(const QUrl& url, bool isDirectory) override
    {
        m_events.append(QStringLiteral("open %1 %2").arg(url.fileName()).arg(isDirectory));
    }

private:
    QStringList& m_events;
};

class TrayNodeRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        QDir(m_dir->path()).mkpath("Projects/Sub");
        TestSupport::writeFile(m_dir->path() + "/Projects/notes.txt", "x");
        m_context = std::make_shared<TrayNodeRow::Context>();
        m_context->onActivate = [this](const QUrl& url) {
            events.append("activate " + url.path());
        };
        m_context->instantListSource = m_source.weakReference();
        m_context->onMenuTracking = [this](bool open) {
            events.append(QStringLiteral("tracking %1").arg(open));
        };
        m_context->closePopover = [this] { events.append("close"); };
    }

    QByteArray bookmark(const QString& relative)
    {
        return ItemReference::create(QUrl::fromLocalFile(m_dir->path() + relative),
                                              ItemReference::Scope::withAccess);
    }
    BookmarkFolder* folder(const QString& name, qint64 order, BookmarkFolder* parent = nullptr,
                           std::optional<QUuid> workspace = std::nullopt)
    {
        auto* group = new BookmarkFolder(name, order, parent, workspace);
        group->setParent(&m_owner);
        return group;
    }
    BookmarkItem* item(const QString& name, const QByteArray& data, qint64 order,
                       BookmarkFolder* in = nullptr, bool separator = false)
    {
        auto* entry = new BookmarkItem(name, data, order, in, separator);
        entry->setParent(&m_owner);
        return entry;
    }

    QStringList events;
    RecordingSource m_source{events};
    std::shared_ptr<TrayNodeRow::Context> m_context;
    std::unique_ptr<QTemporaryDir> m_dir;
    QObject m_owner;
};

} // namespace

TEST_F(TrayNodeRowTest, RowsIndentThirtyFourPerLevel)
{
    BookmarkFolder* top = folder("top", 0);
    BookmarkFolder* middle = folder("middle", 0, top);
    BookmarkFolder* deep = folder("deep", 0, middle);
    item("line", {}, 1, top, true);
    item("leaf", {}, 0, deep);

    TrayNodeRow row(TrayDeckNode::folder(top), 0, m_context);
    EXPECT_EQ(leadingInset(row), 12);
    click(row.clickTarget());
    const QList<TrayNodeRow*> level1 = row.childRows();
    ASSERT_EQ(level1.size(), 2);
    EXPECT_EQ(leadingInset(*level1[0]), 46); // subgroup
    EXPECT_EQ(leadingInset(*level1[1]), 46); // separator
    click(level1[0]->clickTarget());
    TrayNodeRow* level2 = level1[0]->childRows().value(0);
    ASSERT_TRUE(level2);
    EXPECT_EQ(leadingInset(*level2), 80);
    click(level2->clickTarget());
    ASSERT_EQ(level2->childRows().size(), 1);
    EXPECT_EQ(leadingInset(*level2->childRows().first()), 114);
}

TEST_F(TrayNodeRowTest, FolderGroupOpensAndClosingForgetsItsSubgroups)
{
    BookmarkFolder* top = folder("top", 0, nullptr, QUuid::createUuid());
    BookmarkFolder* sub = folder("sub", 0, top);
    BookmarkFolder* empty = folder("empty", 0);
    item("inner", {}, 0, sub);

    TrayNodeRow emptyRow(TrayDeckNode::folder(empty), 0, m_context);
    EXPECT_FALSE(emptyRow.findChild<QWidget*>("workspaceBadge"));
    click(emptyRow.clickTarget());
    EXPECT_TRUE(emptyRow.isExpanded());
    EXPECT_TRUE(emptyRow.childRows().isEmpty());

    TrayNodeRow row(TrayDeckNode::folder(top), 0, m_context);
    EXPECT_TRUE(row.findChild<QWidget*>("workspaceBadge"));
    click(row.clickTarget());
    click(row.childRows().first()->clickTarget());
    EXPECT_TRUE(m_context->expandedFolders->contains(sub->id()));

    // A row rebuilt for the same node (the store saved) keeps the open state.
    TrayNodeRow rebuilt(TrayDeckNode::folder(top), 0, m_context);
    ASSERT_EQ(rebuilt.childRows().size(), 1);
    EXPECT_TRUE(rebuilt.childRows().first()->isExpanded());

    click(row.clickTarget()); // close: the subgroup opens closed next time
    EXPECT_FALSE(m_context->expandedFolders->contains(sub->id()));
    EXPECT_TRUE(row.childRows().isEmpty());
}

TEST_F(TrayNodeRowTest, ItemActivatesItsTargetAndADeadBookmarkIsDimmedAndInert)
{
    BookmarkItem* live = item("Projects", bookmark("/Projects"), 0);
    BookmarkItem* dead = item("Gone", "not a bookmark", 1);

    TrayNodeRow liveRow(TrayDeckNode::item(live), 0, m_context);
    EXPECT_FALSE(liveRow.clickTarget()->graphicsEffect());
    click(liveRow.clickTarget());
    EXPECT_EQ(events, QStringList({"activate " + m_dir->path() + "/Projects"}));

    events.clear();
    TrayNodeRow deadRow(TrayDeckNode::item(dead), 0, m_context);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(deadRow.clickTarget()->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.4);
    click(deadRow.clickTarget());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(deadRow.makeFolderMenu()); // no folder behind it
}

TEST_F(TrayNodeRowTest, FolderMenuListsTheFolderAndPickingOpensThenCloses)
{
    BookmarkItem* projects = item("Projects", bookmark("/Projects"), 0);
    BookmarkItem* file = item("notes", bookmark("/Projects/notes.txt"), 0);
    TrayNodeRow fileRow(TrayDeckNode::item(file), 0, m_context);
    EXPECT_FALSE(fileRow.makeFolderMenu()); // a file has no folder menu

    TrayNodeRow row(TrayDeckNode::item(projects), 0, m_context);
    const std::unique_ptr<InstantListMenu> menu = row.makeFolderMenu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    EXPECT_EQ(events, QStringList({"tracking 1"}));
    // The listing comes from the blocking-work pool.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->actions().size() == 2; }, 20000));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Sub"); // folders first
    EXPECT_TRUE(actions[0]->menu());
    EXPECT_EQ(actions[1]->text(), "notes.txt");

    actions[1]->trigger();
    EXPECT_EQ(events, QStringList({"tracking 1", "open notes.txt 0", "close"}));
    emit menu->aboutToHide();
    EXPECT_EQ(events.last(), "tracking 0");
}

TEST_F(TrayNodeRowTest, ChosenFolderNavigatesTheMainWindowAndAFileOpensOutside)
{
    QList<QUrl> opened;
    WorkspaceOpener::setHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    URLActionHandler::shared().takePendingTrustedNavigations();
    QWidget mainWindow;
    mainWindow.setObjectName("main");
    const QUrl file = QUrl::fromLocalFile(m_dir->path() + "/Projects/notes.txt");
    const QUrl folder = QUrl::fromLocalFile(m_dir->path() + "/Projects/Sub");

    TrayInstantListSource::shared().openChild(file, false);
    EXPECT_EQ(opened, QList<QUrl>({file}));
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(URLActionHandler::shared().pendingTrustedNavigations().isEmpty());

    TrayInstantListSource::shared().openChild(folder, true);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(URLActionHandler::shared().takePendingTrustedNavigations(),
              QList<TrustedNavigation>({{folder, true}}));
    WorkspaceOpener::setHandler({});
}

TEST_F(TrayNodeRowTest, FolderMenuOpensAfterThePressAndSurvivesARebuildOfItsRow)
{
    BookmarkItem* projects = item("Projects", bookmark("/Projects"), 0);
    auto* row = new TrayNodeRow(TrayDeckNode::item(projects), 0, m_context);
    QPointer<TrayNodeRow> alive = row;
    row->show();

    // While the menu is up, a deck refresh rebuilds the popover: the row goes away.
    bool pressing = false;
    bool openedDuringPress = false;
    bool opened = false;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        opened = true;
        openedDuringPress = pressing;
        delete alive.data();
        popup->close();
    });
    watcher.start();

    pressing = true;
    QTest::mousePress(row->clickTarget(), Qt::RightButton, {}, QPoint(5, 5));
    pressing = false;
    EXPECT_FALSE(openedDuringPress) << "the menu ran inside the row's mouse handler";
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    EXPECT_FALSE(openedDuringPress);
    EXPECT_TRUE(alive.isNull());
    delete alive.data();
}
