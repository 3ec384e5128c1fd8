#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Workspaces/ViewModels/WorkspaceHoverSlot.h"
#include "Features/Workspaces/ViewModels/WorkspaceListEntry.h"
#include "Features/Workspaces/ViewModels/WorkspaceRowRules.h"
#include "Features/Workspaces/Views/WorkspaceCommands.h"
#include "Features/Workspaces/Views/WorkspaceDeckPopover.h"
#include "Features/Workspaces/Views/WorkspaceManagerRow.h"
#include "Features/Workspaces/Views/WorkspaceManagerSheet.h"
#include "Features/Workspaces/Views/WorkspaceNamePrompt.h"
#include "Features/Workspaces/Views/WorkspacePopoverRow.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

WorkspaceSnapshot workspace(const QString& name, bool isDefault = false)
{
    WorkspaceSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.name = name;
    snapshot.isDefault = isDefault;
    snapshot.createdAt = snapshot.updatedAt = QDateTime::currentDateTimeUtc();
    snapshot.paneModeRaw = QStringLiteral("single");
    snapshot.activePanelRaw = QStringLiteral("left");
    return snapshot;
}

// Records every workspace notification posted while it lives.
class PostedCommands : public QObject {
public:
    PostedCommands()
    {
        for (const QString& name : {NotificationName::tessaplumeWorkspaceSwitchTo,
                                    NotificationName::tessaplumeWorkspaceCreate,
                                    NotificationName::tessaplumeWorkspaceRename,
                                    NotificationName::tessaplumeWorkspaceDelete,
                                    NotificationName::tessaplumeWorkspaceManage,
                                    NotificationName::tessaplumeWorkspaceLoadStartupConfig,
                                    NotificationName::tessaplumeWorkspaceSaveStartupConfig}) {
            NotificationCenter::defaultCenter().addObserver(
                name, this, [this](const Notification& note) { posted.append(note); });
        }
    }
    QList<Notification> posted;
};

class WorkspaceViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(m_scratch->path() + "/defaults.json");
    }

    std::unique_ptr<WorkspaceStore> makeStore(const QList<WorkspaceSnapshot>& list,
                                              const QUuid& active)
    {
        WorkspacesFile file;
        file.exportedAt = QDateTime::currentDateTimeUtc();
        file.activeWorkspaceID = active;
        file.workspaces = list;
        for (qsizetype i = 0; i < list.size(); ++i)
            file.workspaces[i].sortOrder = i;
        return std::make_unique<WorkspaceStore>(file, m_scratch->path() + "/workspaces.json");
    }

    static QStringList names(const WorkspaceStore& store)
    {
        QStringList result;
        for (const WorkspaceSnapshot& ws : store.workspaces())
            result.append(ws.name);
        return result;
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<UserDefaults> defaults;
};

TEST(WorkspaceListEntry, KeysCountOnlyTheOtherWorkspaces)
{
    QList<WorkspaceSnapshot> list;
    for (int i = 1; i <= 12; ++i)
        list.append(workspace(QStringLiteral("W%1").arg(i)));
    list.insert(4, workspace(QStringLiteral("ignored"), true));
    list[1].name = QStringLiteral("   ");

    const QList<WorkspaceListEntry> entries = WorkspaceListEntry::make(list, list[4].id);
    EXPECT_EQ(entries[4].title, L10n::text("workspace.default.name"));
    EXPECT_EQ(entries[4].key, QChar(u'`'));
    EXPECT_TRUE(entries[4].isDefault);
    EXPECT_TRUE(entries[4].isActive);
    EXPECT_EQ(entries[1].title, L10n::text("workspace.new.default_name"));
    EXPECT_EQ(entries[0].keyHint(), QStringLiteral("Alt+1"));
    EXPECT_EQ(entries[5].key, QChar(u'5')); // the default in between changes no digit
    EXPECT_EQ(entries[10].key, QChar(u'0'));
    EXPECT_FALSE(entries[11].key.has_value());
    EXPECT_FALSE(entries[12].key.has_value());
    EXPECT_EQ(entries[12].keyHint(), QString());
}

TEST(WorkspaceHoverSlot, PassingStraightToTheNextRowKeepsItHighlighted)
{
    WorkspaceHoverSlot<QString> slot;
    slot.enter("a");
    slot.enter("b");
    slot.leave("a");
    EXPECT_TRUE(slot.isHovered("b"));
    slot.leave("b");
    EXPECT_FALSE(slot.hovered().has_value());
}

TEST(WorkspaceRowRules, RenameTakesTrimmedNewNamesOnly)
{
    EXPECT_EQ(WorkspaceRowRules::renameTarget("  Photos \n", "Work"), QStringLiteral("Photos"));
    EXPECT_EQ(WorkspaceRowRules::renameTarget("a  b", "Work"), QStringLiteral("a  b"));
    EXPECT_FALSE(WorkspaceRowRules::renameTarget("   ", "Work").has_value());
    EXPECT_FALSE(WorkspaceRowRules::renameTarget(" Work ", "Work").has_value());
}

TEST(WorkspaceRowRules, ReorderDropsNeedOurDragAndAUUID)
{
    const QUuid id = QUuid::createUuid();
    std::unique_ptr<QMimeData> ours(WorkspaceRowRules::reorderMimeData(id));
    EXPECT_EQ(ours->text(), id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(WorkspaceRowRules::reorderID(ours.get(), true), id);
    EXPECT_FALSE(WorkspaceRowRules::reorderID(ours.get(), false).has_value());

    QMimeData plain;
    plain.setText(id.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(WorkspaceRowRules::reorderID(&plain, true).has_value());
    QMimeData notAnID;
    notAnID.setData(WorkspaceRowRules::reorderMimeType, "hello");
    EXPECT_FALSE(WorkspaceRowRules::reorderID(&notAnID, true).has_value());
}

TEST_F(WorkspaceViewsTest, MenuListsWorkspacesThenTheTwoCommands)
{
    const WorkspaceSnapshot def = workspace("", true);
    const WorkspaceSnapshot work = workspace("R&D");
    auto store = makeStore({def, work}, def.id);
    WorkspaceCommands menu(*store);
    PostedCommands commands;

    QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(menu.title(), L10n::text("menu.workspace"));
    EXPECT_TRUE(actions[0]->text().startsWith(L10n::text("workspace.default.name") + "  "));
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_QuoteLeft));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("R&&D"));
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_1));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), L10n::text("workspace.menu.save_as_new"));
    EXPECT_TRUE(actions[4]->isSeparator());
    EXPECT_EQ(actions[5]->text(), L10n::text("workspace.menu.manage"));

    actions[0]->trigger(); // the active one too
    actions[3]->trigger();
    actions[5]->trigger();
    ASSERT_EQ(commands.posted.size(), 3);
    EXPECT_EQ(commands.posted[0].name, NotificationName::tessaplumeWorkspaceSwitchTo);
    EXPECT_EQ(commands.posted[0].object.value<QUuid>(), def.id);
    EXPECT_EQ(commands.posted[1].name, NotificationName::tessaplumeWorkspaceCreate);
    EXPECT_FALSE(commands.posted[1].object.isValid());
    EXPECT_EQ(commands.posted[2].name, NotificationName::tessaplumeWorkspaceManage);

    store->move(def.id, 1);
    store->setActiveWorkspaceID(work.id);
    actions = menu.actions();
    EXPECT_EQ(actions[0]->text(), QStringLiteral("R&&D"));
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_1));
    EXPECT_FALSE(actions[1]->isChecked());
}

TEST_F(WorkspaceViewsTest, PopoverRowsPostThenDismiss)
{
    const WorkspaceSnapshot def = workspace("", true);
    const WorkspaceSnapshot work = workspace("Work");
    int dismissed = 0;
    WorkspaceDeckPopover popover({def, work}, def.id, [&] { ++dismissed; });
    PostedCommands commands;

    const QList<WorkspacePopoverRow*> rows = popover.workspaceRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->titleLabel()->text(), L10n::text("workspace.default.name"));
    EXPECT_NE(rows[0]->lockLabel(), nullptr);
    EXPECT_EQ(rows[0]->keyLabel()->text(), QStringLiteral("Alt+`"));
    EXPECT_EQ(rows[1]->lockLabel(), nullptr);
    EXPECT_EQ(rows[1]->keyLabel()->text(), QStringLiteral("Alt+1"));
    EXPECT_NE(rows[0]->symbolLabel()->palette().color(QPalette::WindowText),
              QColor(Qt::transparent));
    EXPECT_EQ(rows[1]->symbolLabel()->palette().color(QPalette::WindowText),
              QColor(Qt::transparent));
    EXPECT_EQ(rows[1]->symbolLabel()->width(), 13);

    popover.show();
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QTest::mouseClick(popover.createRow(), Qt::LeftButton);
    QTest::mouseClick(popover.manageRow(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 3);
    ASSERT_EQ(commands.posted.size(), 3);
    EXPECT_EQ(commands.posted[0].name, NotificationName::tessaplumeWorkspaceSwitchTo);
    EXPECT_EQ(commands.posted[0].object.value<QUuid>(), def.id);
    EXPECT_EQ(commands.posted[1].name, NotificationName::tessaplumeWorkspaceCreate);
    EXPECT_EQ(commands.posted[2].name, NotificationName::tessaplumeWorkspaceManage);
}

TEST_F(WorkspaceViewsTest, PopoverContextMenuIsDisabledForTheDefaultWorkspace)
{
    const WorkspaceSnapshot def = workspace("", true);
    const WorkspaceSnapshot work = workspace("Work");
    int dismissed = 0;
    WorkspaceDeckPopover popover({def, work}, def.id, [&] { ++dismissed; });
    const QList<WorkspaceListEntry> entries = WorkspaceListEntry::make({def, work}, def.id);

    std::unique_ptr<QMenu> defaultMenu(popover.makeContextMenu(entries[0], nullptr));
    QStringList titles;
    for (QAction* action : defaultMenu->actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator());
    }
    EXPECT_EQ(titles, QStringList({L10n::text("workspace.menu.load_startup_config"),
                                   L10n::text("workspace.menu.save_startup_config"), "-",
                                   L10n::text("workspace.menu.rename"),
                                   L10n::text("workspace.menu.delete")}));

    std::unique_ptr<QMenu> menu(popover.makeContextMenu(entries[1], nullptr));
    const QList<QAction*> actions = menu->actions();
    const QStringList expected = {NotificationName::tessaplumeWorkspaceLoadStartupConfig,
                                  NotificationName::tessaplumeWorkspaceSaveStartupConfig,
                                  {},
                                  NotificationName::tessaplumeWorkspaceRename,
                                  NotificationName::tessaplumeWorkspaceDelete};
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator())
            continue;
        PostedCommands commands;
        EXPECT_TRUE(actions[i]->isEnabled());
        actions[i]->trigger();
        ASSERT_EQ(commands.posted.size(), 1);
        EXPECT_EQ(commands.posted[0].name, expected[i]);
        EXPECT_EQ(commands.posted[0].object.value<QUuid>(), work.id);
    }
    EXPECT_EQ(dismissed, 4);
}

TEST_F(WorkspaceViewsTest, NamePromptReturnsTrimmedTextOrNothing)
{
    struct Case {
        const char* typed;
        bool confirm;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {"  Photo  work \t", true, QStringLiteral("Photo  work")},
        {"   ", true, QString()},
        {"Anything", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WorkspaceNamePrompt prompt("title", "message", "OK", "", *defaults);
        prompt.show();
        prompt.field()->setText(QString::fromUtf8(c.typed));
        if (c.confirm)
            QTest::keyClick(prompt.field(), Qt::Key_Return);
        else
            QTest::mouseClick(prompt.cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_EQ(prompt.answer(), c.expected);
    }
}

TEST_F(WorkspaceViewsTest, NamePromptStartsWithTheInitialTextAndTheAppAppearance)
{
    defaults->set(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    WorkspaceNamePrompt dark("t", "m", "Rename", "Work", *defaults);
    EXPECT_EQ(dark.field()->text(), QStringLiteral("Work"));
    EXPECT_EQ(dark.field()->placeholderText(), L10n::text("workspace.name.placeholder"));
    EXPECT_TRUE(dark.confirmButton()->isDefault());
    EXPECT_LT(dark.palette().color(QPalette::Window).lightness(), 100);

    defaults->set(QStringLiteral("appearanceMode"), QStringLiteral("system"));
    WorkspaceNamePrompt system("t", "m", "Rename", "", *defaults);
    EXPECT_EQ(system.property("tessaplumeAppearance"), QVariant());
}

TEST_F(WorkspaceViewsTest, ManagerRowsRenameDeleteAndShowTheDefaultLocked)
{
    const WorkspaceSnapshot def = workspace("", true);
    const WorkspaceSnapshot work = workspace("Work");
    auto store = makeStore({def, work}, def.id);
    WorkspaceManagerSheet sheet(*store);
    PostedCommands commands;

    const QList<WorkspaceManagerRow*> rows = sheet.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->nameField(), nullptr);
    EXPECT_EQ(rows[0]->deleteButton(), nullptr);
    ASSERT_NE(rows[1]->nameField(), nullptr);
    EXPECT_EQ(rows[1]->nameField()->text(), QStringLiteral("Work"));

    QSignalSpy changes(store.get(), &WorkspaceStore::workspacesChanged);
    for (const char* unchanged : {"", "  ", " Work "}) {
        rows[1]->nameField()->setText(QString::fromUtf8(unchanged));
        rows[1]->commit();
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rows[1]->nameField()->text(), QStringLiteral(" Work "));

    rows[1]->nameField()->setText(QStringLiteral("  Photos  "));
    rows[1]->commit();
    EXPECT_EQ(names(*store)[1], QStringLiteral("Photos"));
    EXPECT_EQ(sheet.rows()[1]->nameField()->text(), QStringLiteral("  Photos  "));

    rows[1]->deleteButton()->click();
    ASSERT_EQ(commands.posted.size(), 1);
    EXPECT_EQ(commands.posted[0].name, NotificationName::tessaplumeWorkspaceDelete);
    EXPECT_EQ(commands.posted[0].object.value<QUuid>(), work.id);

    sheet.addButton()->click();
    EXPECT_EQ(commands.posted.last().name, NotificationName::tessaplumeWorkspaceCreate);

    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    sheet.doneButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.size(), QSize(420, 360));
}

TEST_F(WorkspaceViewsTest, ManagerDropsReorderTheStore)
{
    struct Case {
        const char* dragged;
        const char* target;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"A", "C", {"", "B", "C", "A", "D"}},
        {"D", "B", {"", "A", "D", "B", "C"}},
        {"B", "B", {"", "A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " on " + c.target);
        const QList<WorkspaceSnapshot> list = {workspace("", true), workspace("A"), workspace("B"),
                                               workspace("C"), workspace("D")};
        auto store = makeStore(list, list[0].id);
        WorkspaceManagerSheet sheet(*store);
        const auto rowOf = [&](const char* name) {
            return sheet.rows()[names(*store).indexOf(QString::fromUtf8(name))];
        };
        const QUuid dragged = rowOf(c.dragged)->workspaceID();
        emit rowOf(c.target)->workspaceDropped(dragged);
        EXPECT_EQ(names(*store), c.expected);
    }
}

TEST_F(WorkspaceViewsTest, ManagerDropBarMarksOnlyTheRowUnderTheDrag)
{
    const QList<WorkspaceSnapshot> list = {workspace("", true), workspace("A"), workspace("B")};
    auto store = makeStore(list, list[0].id);
    WorkspaceManagerSheet sheet(*store);
    const QList<WorkspaceManagerRow*> rows = sheet.rows();

    emit rows[1]->dragEntered();
    emit rows[2]->dragEntered();
    emit rows[1]->dragLeft();
    EXPECT_FALSE(rows[1]->showsDropBar());
    EXPECT_TRUE(rows[2]->showsDropBar());
    EXPECT_EQ(sheet.dropTargetID(), list[2].id);
    emit rows[2]->dragLeft();
    EXPECT_FALSE(rows[2]->showsDropBar());
    EXPECT_FALSE(sheet.dropTargetID().has_value());
}

} // namespace
