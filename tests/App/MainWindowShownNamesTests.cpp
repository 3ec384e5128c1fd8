#include "App/MainWindow.h"
#include "Common/UI/ElidedLabel.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/SettingsTab.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/Views/QuickLookPanelWindow.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Sidebar/Views/FavoritesEndDropZone.h"
#include "Features/Tabs/Views/TabChip.h"
#include "Features/Transfers/Views/ConflictResolutionView.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/DragSimulation.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kWait = 20'000;

// Whether `text` holds a character of the range that carries a name's bytes inside the app.
bool carriesBytes(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0xEF80 && c.unicode() <= 0xEFFF; });
}

// Every text of a model a view shows: its rows, their children, each column's text and tip.
void addModelTexts(const QAbstractItemModel& model, const QModelIndex& parent, int depth,
                   const std::function<void(const QString&)>& add)
{
    const int rows = std::min(model.rowCount(parent), 500);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            add(index.data(Qt::DisplayRole).toString());
            add(index.data(Qt::ToolTipRole).toString());
        }
        if (depth < 3)
            addModelTexts(model, model.index(row, 0, parent), depth + 1, add);
    }
}

void addActionTexts(const QList<QAction*>& actions, const std::function<void(const QString&)>& add)
{
    for (QAction* action : actions) {
        add(action->text());
        add(action->toolTip());
        add(action->statusTip());
        if (QMenu* menu = action->menu()) {
            add(menu->title());
            addActionTexts(menu->actions(), add);
        }
    }
}

// `text` with each character that carries a byte marked as "<U+EFE9>", so a failure reads.
QString marked(const QString& text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() >= 0xEF80 && c.unicode() <= 0xEFFF
                     ? QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16).toUpper()
                     : QString(c);
    return shown;
}

// What the app's windows show that carries a name's bytes, a line for each, with the class
// showing it: the titles, tips and texts of every visible widget, the rows of every view, the
// entries of every menu and combo box, and the names the tabs paint. Empty when nothing does.
std::string textsCarryingBytes()
{
    QStringList found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            const QString where = QString::fromLatin1(widget->metaObject()->className());
            const auto add = [&](const QString& text) {
                if (carriesBytes(text))
                    found << where + QStringLiteral(": ") + marked(text);
            };
            // Menus are shown when opened, whatever they are now.
            addActionTexts(widget->actions(), add);
            if (!widget->isVisible())
                continue;
            add(widget->windowTitle());
            add(widget->toolTip());
            add(widget->statusTip());
            add(widget->accessibleName());
            if (auto* label = qobject_cast<QLabel*>(widget))
                add(label->text());
            if (auto* label = qobject_cast<ElidedLabel*>(widget))
                add(label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                add(button->text());
            if (auto* field = qobject_cast<QLineEdit*>(widget))
                add(field->text());
            if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
                add(text->toPlainText());
            if (auto* text = qobject_cast<QTextEdit*>(widget))
                add(text->toPlainText());
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                add(box->text());
                add(box->informativeText());
                add(box->detailedText());
            }
            if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                for (int i = 0; i < combo->count(); ++i)
                    add(combo->itemText(i));
            }
            if (auto* bar = qobject_cast<QTabBar*>(widget)) {
                for (int i = 0; i < bar->count(); ++i) {
                    add(bar->tabText(i));
                    add(bar->tabToolTip(i));
                }
            }
            if (auto* chip = qobject_cast<TabChip*>(widget); chip && chip->state().tab)
                add(chip->state().tab->displayName());
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
                addModelTexts(*view->model(), view->rootIndex(), 0, add);
        }
    }
    found.removeDuplicates();
    return found.join(u'\n').toStdString();
}

// The real window on a folder whose name, and whose items' names, are not UTF-8 (Latin-1 bytes,
// as an old archive has them), in two panels: the folder on the left, its subfolder on the right.
class MainWindowShownNamesTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        AppRuntime::setTransferCenter(&center);
        // As the application object does: the Settings window lists the favourites it holds.
        AppRuntime::setModelContext(&store->mainContext());
        QuickLookController::shared().setPanel(&quickLook);
        FilePropertiesWindowController::shared().setDefaults(defaults.get());
        folder = ByteNames::bytes(dir->path()) + "/dossier \xE9t\xE9";
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_EQ(::mkdir((folder + "/sous \xE9").constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(folder + "/ton\xE9.txt", "a tone"));
        ASSERT_TRUE(ByteNames::writeRaw(folder + "/note\xE9.txt", "a note"));
        ASSERT_TRUE(ByteNames::writeRaw(folder + "/sous \xE9/ton\xE9.txt", "kept"));
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->setPaneMode(PaneStartupMode::dual);
    }

    void TearDown() override
    {
        if (SettingsView* settings = SettingsView::current())
            settings->close();
        window.reset();
        QuickLookController::shared().setPanel(nullptr);
        FilePropertiesWindowController::shared().setDefaults(nullptr);
        AppRuntime::setModelContext(nullptr);
        AppRuntime::setTransferCenter(nullptr);
        ByteNames::removeTree(folder);
        // What a failed run left in the Trash is no later test's.
        const QByteArray trash = ByteNames::bytes(FreedesktopTrash().homeTrashPath());
        for (const QByteArray& name : ByteNames::entries(trash + "/files"))
            if (name.startsWith("note\xE9")) {
                ByteNames::removeTree(trash + "/files/" + name);
                ByteNames::removeTree(trash + "/info/" + name + ".trashinfo");
            }
    }

    QUrl url(const QByteArray& relative = {}) const
    {
        return QUrl::fromLocalFile(
            ByteNames::text(relative.isEmpty() ? folder : folder + '/' + relative));
    }

    FileListViewModel* model(PanelID panel) const
    {
        return qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(panel)->viewModel());
    }

    // Chooses the menu bar's command `name` for `selection` in the left panel.
    void choose(const char* name, const QSet<QUrl>& selection)
    {
        window->coordinator().setActivePanel(PanelID::left);
        model(PanelID::left)->setSelectedItemIDs(selection);
        QAction* command = TestSupport::childAction(window->menuBar(), QString::fromLatin1(name));
        ASSERT_TRUE(command) << name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return command->isEnabled(); }, kWait)) << name;
        command->trigger();
    }

    // Waits for the box whose text holds `part`, checks the window, then closes the box with its
    // button `answer`.
    void answerBox(const QString& part, const QString& answer)
    {
        QMessageBox* shown = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    for (QMessageBox* box : widget->findChildren<QMessageBox*>())
                        if (box->isVisible() && box->text().contains(part))
                            shown = box;
                return shown != nullptr;
            },
            kWait))
            << part.toStdString();
        EXPECT_EQ(textsCarryingBytes(), "") << part.toStdString();
        for (QAbstractButton* button : shown->buttons())
            if (button->text() == answer)
                button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }, kWait));
    }

    QuickLookPanelWindow quickLook;
    std::unique_ptr<MainWindow> window;
    QByteArray folder;
};

} // namespace

// Window and tab titles, the path bar, the sidebar, Quick Look, Get Info, the menus, the refusals,
// the questions and the Settings window name a folder and its items as the list shows them: a
// byte that is not UTF-8 as "\xE9", never as the character that carries it inside the app.
TEST_F(MainWindowShownNamesTest, NoTextTheWindowShowsCarriesANamesBytes)
{
    const QString shownFolder = FileNameBytes::displayed(ByteNames::text(folder));
    ASSERT_TRUE(shownFolder.endsWith(QStringLiteral("dossier \\xE9t\\xE9")));
    TestSupport::showInPanel(*window, PanelID::right, url("sous \xE9"), 1);
    TestSupport::showInPanel(*window, PanelID::left, url(), 3);
    window->coordinator().setActivePanel(PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->windowTitle() == QStringLiteral("dossier \\xE9t\\xE9"); }, kWait))
        << window->windowTitle().toStdString();

    // The folder becomes a favourite, dropped on the sidebar as a file manager drops it.
    auto* favourites = window->findChild<FavoritesEndDropZone*>();
    ASSERT_TRUE(favourites);
    auto* dropped = new QMimeData;
    dropped->setUrls({FileNameBytes::externalUrl(url())});
    EXPECT_TRUE(DragSimulation::fromOtherProgram(favourites, QPoint(5, 2), dropped,
                                                 Qt::CopyAction | Qt::LinkAction)
                    .dropped);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<ElidedLabel*> titles = window->findChildren<ElidedLabel*>("title");
            return std::any_of(titles.cbegin(), titles.cend(), [](const ElidedLabel* title) {
                return title->text() == QStringLiteral("dossier \\xE9t\\xE9");
            });
        },
        kWait));
    EXPECT_EQ(textsCarryingBytes(), "");

    // Quick Look of the File menu.
    choose("filelist.menu.quick_look", {url("ton\xE9.txt")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return quickLook.isVisible(); }, kWait));
    EXPECT_EQ(quickLook.windowTitle().toStdString(), "ton\\xE9.txt");
    EXPECT_EQ(textsCarryingBytes(), "");
    quickLook.close();

    // Get Info of the File menu.
    choose("filelist.menu.properties", {url("ton\xE9.txt")});
    QPointer<FilePropertiesWindow> info;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            info = FilePropertiesWindowController::shared().window(url("ton\xE9.txt"));
            return info && info->isVisible() && info->loader()->attributes().has_value();
        },
        kWait));
    EXPECT_EQ(textsCarryingBytes(), "");
    info->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !info; }, kWait));

    // A rename onto a name in use is refused, the name shown as the list shows it.
    choose("filelist.menu.rename", {url("note\xE9.txt")});
    FileListViewModel* left = model(PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return left->renamingItemID().has_value(); }, kWait));
    left->setRenameDraft(QStringLiteral("ton\\xE9.txt"));
    left->commitRename();
    ASSERT_NO_FATAL_FAILURE(answerBox(QStringLiteral("ton\\xE9.txt"), L10n::text("common.ok")));
    // The field opens again with what was typed; the name is left as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return left->renamingItemID().has_value(); }, kWait));
    left->setRenameDraft(QStringLiteral("note\\xE9.txt"));
    left->commitRename();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !left->renamingItemID(); }, kWait));

    // Delete Immediately asks first, naming the item.
    choose("menu.delete_immediately", {url("note\xE9.txt")});
    ASSERT_NO_FATAL_FAILURE(
        answerBox(QStringLiteral("note\\xE9.txt"), L10n::text("common.cancel")));

    // Move to Trash, then the Undo command names what it takes back.
    choose("filelist.menu.move_to_trash", {url("note\xE9.txt")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return left->items().size() == 2 && center.jobs().isEmpty(); }, kWait));
    QAction* undo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.undo"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return undo->isEnabled() && undo->text().contains(QStringLiteral("note\\xE9")); },
        kWait))
        << undo->text().toStdString();
    EXPECT_EQ(textsCarryingBytes(), "");
    undo->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ByteNames::existsRaw(folder + "/note\xE9.txt"); }, kWait));

    // A copy onto a name taken in the other panel asks what to do.
    choose("filelist.menu.copy", {url("ton\xE9.txt")});
    window->coordinator().setActivePanel(PanelID::right);
    QAction* paste =
        TestSupport::childAction(window->menuBar(), QStringLiteral("filelist.menu.paste"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, kWait));
    paste->trigger();
    ConflictResolutionView* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            question = window->findChild<ConflictResolutionView*>();
            return question && question->isVisible();
        },
        kWait));
    EXPECT_EQ(textsCarryingBytes(), "");
    for (QPushButton* button : question->findChildren<QPushButton*>())
        if (button->text() == L10n::text("conflict.skip"))
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
    EXPECT_EQ(ByteNames::readRaw(folder + "/sous \xE9/ton\xE9.txt"), "kept");

    // Settings: new tabs open in the favourite, picked from its list, its path shown below.
    window->coordinator().setActivePanel(PanelID::left);
    QAction* settingsItem =
        TestSupport::childAction(window->menuBar(), QStringLiteral("menu.settings"));
    ASSERT_TRUE(settingsItem);
    settingsItem->trigger();
    SettingsView* settings = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (settings = SettingsView::current()) != nullptr; }, kWait));
    settings->setSelectedTab(SettingsTab::general);
    auto* picker = settings->tabView(SettingsTab::general)
                       ->findChild<QComboBox*>(Setting::newTabStartPath.key);
    ASSERT_TRUE(picker);
    const int favourite = picker->findData(ByteNames::text(folder));
    QStringList listed;
    for (int i = 0; i < picker->count(); ++i)
        listed << picker->itemText(i) + "=" + picker->itemData(i).toString();
    ASSERT_GE(favourite, 0) << listed.join(" | ").toStdString();
    EXPECT_EQ(picker->itemText(favourite).toStdString(), "dossier \\xE9t\\xE9");
    picker->setCurrentIndex(favourite);
    emit picker->activated(favourite);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QLabel*> labels = settings->findChildren<QLabel*>();
            return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
                return label->isVisible() && label->text().endsWith(shownFolder.section(u'/', -2));
            });
        },
        kWait));
    EXPECT_EQ(textsCarryingBytes(), "");
}
