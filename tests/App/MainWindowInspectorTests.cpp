/*
 * Runs a two-panel main window with its inspector open on a small folder, and checks that the
 * inspector follows selections, that its texts fit the column and that properties can be edited.
 * Control goes from the file list's model, or a click in the column browser, to the inspector's
 * info tab, whose properties, previews and statistics arrive later. The tests therefore poll for a
 * finished state before they compare anything. Get Info windows come from a controller shared by
 * the process, which borrows the fixture's defaults for the length of a test.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/UI/WrappedTextView.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/FilePropertiesView.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/RightSidebar/Views/MultiSelectionStatsView.h"
#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both panels show the same folder of three items, with the left one active. Tests change the
// selection through the model and read the result from the info tab. The helpers fetch the model
// and the tab again on each call, so they stay right after a change of tab or view.
class MainWindowInspectorTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        // Set before the window is built, so the inspector is visible from the start.
        defaults->set(QStringLiteral("showRightSidebar"), true);
        // The sizes matter later: this text has 11 + 12 = 23 bytes and the file in the folder has
        // 300.
        TestSupport::writeFile(dir->filePath("listing/alpha.txt"), "first line\nsecond line\n");
        TestSupport::writeFile(dir->filePath("listing/Folder/inside.bin"), QByteArray(300, 'x'));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        ASSERT_TRUE(image.save(dir->filePath("listing/gamma.png")));
        FilePropertiesWindowController::shared().setDefaults(defaults.get());

        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->setPaneMode(PaneStartupMode::dual);
        for (PanelID panel : {PanelID::left, PanelID::right})
            window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("listing")), panel);
        window->coordinator().setActivePanel(PanelID::left);
        // The selections made by the tests name items of this listing, so it has to be complete
        // first: a text file, a folder and an image.
        ASSERT_TRUE(QTest::qWaitFor([this] { return model()->displayItems().size() == 3; }, 10000));
    }
    // The controller outlives the fixture and holds a plain pointer to its defaults, so the
    // pointer is taken back before they are destroyed.
    void TearDown() override { FilePropertiesWindowController::shared().setDefaults(nullptr); }

    // Keeps a picture of `widget` with the test results, to look at.
    static void keepPicture(QWidget* widget, const QString& name)
    {
        const QString folder = TestSupport::artifactsFolder();
        EXPECT_TRUE(widget->grab().save(folder + u'/' + name));
    }

    // The cast gives null when the active tab's view model is of another class; callers expect a
    // file list.
    FileListViewModel* model(PanelID panel = PanelID::left) const
    {
        return qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(panel)->viewModel());
    }
    QUrl url(const char* name) const
    {
        return QUrl::fromLocalFile(dir->filePath(QStringLiteral("listing/") + name));
    }
    RightSidebarInfoTab* info() const { return window->rightSidebarView()->infoTab(); }
    // The single item shown once its properties arrived.
    bool showsItem(const char* name) const
    {
        // The name can change before the properties have loaded. Comparing the URL held in the
        // attributes keeps those of the previously shown item from passing for the new one's.
        return info()->shownPage() == QStringLiteral("single")
               && info()->shownName() == QLatin1String(name)
               && info()->propertiesView()->attributes()
               && info()->propertiesView()->attributes()->url == url(name);
    }

    std::unique_ptr<MainWindow> window;
};

// The texts of `root` that reach past the visible width of the scroll area they sit in, or whose
// lines are not all shown.
QStringList cutTexts(QWidget* root)
{
    // Climbs from the root, itself included, to the nearest scroll area. When there is none, a
    // message is returned in place of an empty list, so that a caller expecting no cut texts fails
    // and does not pass unchecked.
    QWidget* column = root;
    while (column && !qobject_cast<QScrollArea*>(column))
        column = column->parentWidget();
    if (!column)
        return {QStringLiteral("no scroll area holds the texts")};
    QWidget* visible = static_cast<QScrollArea*>(column)->viewport();
    QStringList cut;
    // The text's right edge is converted to viewport coordinates. In a viewport 300 pixels wide, a
    // text that starts at 20 and is 290 wide ends at 310 and is listed. Hidden and empty texts are
    // skipped, as they cannot look cut.
    const auto check = [&](QWidget* text, const QString& shown) {
        if (text->isVisibleTo(root->window()) && !shown.isEmpty()
            && text->mapTo(visible, QPoint(text->width(), 0)).x() > visible->width())
            cut << shown;
    };
    for (QLabel* label : root->findChildren<QLabel*>())
        check(label, label->text());
    for (WrappedTextView* value : root->findChildren<WrappedTextView*>()) {
        check(value, value->text());
        // A wrapped text can fit in width and still lose lines. If it needs 48 pixels at its
        // present width but is 32 high, its last lines are hidden. A text that fails both tests is
        // listed twice.
        if (value->isVisibleTo(root->window())
            && value->height() < value->heightForWidth(value->width()))
            cut << value->text() + QStringLiteral(" (lines hidden)");
    }
    return cut;
}

} // namespace

// Walks one window through list, icons and columns and then to the other panel, so each step
// starts from what the step before left in the inspector. The waits look for the new state in
// particular and not just for a filled page.
TEST_F(MainWindowInspectorTest, TheInfoTabFollowsTheActivePanelsSelectionInEveryPresentation)
{
    EXPECT_EQ(info()->shownPage(), QStringLiteral("none"));

    // List: one image, with its preview, kind in the desktop's words, properties and converter.
    model()->setSelectedItemIDs({url("gamma.png")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsItem("gamma.png"); }, 10000));
    // The expected words come from the same MIME database, so the check holds whatever language
    // the desktop uses.
    EXPECT_EQ(info()->shownKind(), QMimeDatabase().mimeTypeForName("image/png").comment());
    ASSERT_TRUE(info()->preview());
    EXPECT_EQ(info()->preview()->kind(), FilePreviewKind::image);
    EXPECT_TRUE(info()->convertButton()->isVisibleTo(window.get()));
    auto* picture = qobject_cast<ImagePreviewView*>(info()->preview()->child());
    ASSERT_TRUE(picture);
    // The picture is loaded after its view exists, so this wait comes before the screenshot, which
    // might otherwise show an empty preview.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->isLoaded(); }, 10000));
    keepPicture(window->rightSidebarView(), QStringLiteral("inspector-image.png"));

    // Two items: statistics only, the folder measured in the background.
    model()->setSelectedItemIDs({url("alpha.txt"), url("Folder")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return info()->shownPage() == QStringLiteral("multi"); }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The folder's size is added once it has been measured. The total must be 23 + 300 =
            // 323 bytes, in the formatting the properties view uses, and the computing note must
            // be gone.
            return !info()->statsView()->isComputingShown()
                   && info()->statsView()->totalText() == FilePropertiesView::sizeString(23 + 300);
        },
        10000));
    keepPicture(window->rightSidebarView(), QStringLiteral("inspector-statistics.png"));

    // Icons: the same model selection drives it.
    window->coordinator().activeTab(PanelID::left)->setViewMode(FileListViewMode::icon);
    model()->setSelectedItemIDs({url("alpha.txt")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsItem("alpha.txt"); }, 10000));
    EXPECT_EQ(info()->preview()->kind(), FilePreviewKind::text);

    // Columns keep a selection of their own: a click in the browser is followed.
    window->coordinator().activeTab(PanelID::left)->setViewMode(FileListViewMode::column);
    ColumnFileView* columns = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The inner lambda is called on the spot. It picks the column view belonging to the
            // left panel's model and succeeds once a row is found at the centre of the first row's
            // rectangle. An unfilled pane has no row there, and clicking it would select nothing.
            return [&] {
                for (ActiveTabView* view : window->findChildren<ActiveTabView*>()) {
                    if (view->model() == model() && view->columnView())
                        columns = view->columnView();
                }
                // Listed: the first row is there to be clicked.
                return columns && columns->pane(0)
                       && columns->pane(0)->rowAt(columns->pane(0)->rowViewportRect(0).center());
            }();
        },
        10000));
    ColumnPane* pane = columns->pane(0);
    // The rectangle is in viewport coordinates, so the click is sent to the viewport and not to
    // the pane.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->rowViewportRect(0).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->columnSelectedItem().has_value(); }, 10000));
    // The name is read from the selection and not written into the test, so the check does not
    // depend on which item is sorted first.
    const QString clicked = model()->columnSelectedItem()->name;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return info()->shownName() == clicked
                   && info()->shownPage() == QStringLiteral("single");
        },
        10000));

    // Another panel with nothing selected.
    window->coordinator().setActivePanel(PanelID::right);
    // The left panel keeps its column selection, yet the inspector has to show the empty page,
    // because the panel now active has nothing selected.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (info()->shownPage()) == (QStringLiteral("none")); }, 10000));
}

// A long text's preview, the note that only its beginning is shown and the properties under it
// fit the inspector's column: no text runs past its edge.
// A path with a folder name of no break (as a long build or download folder has) is wider than
// the column at any break between words; it breaks inside the name instead of widening the column.
TEST_F(MainWindowInspectorTest, ALongTextsPreviewAndItsPropertiesFitTheColumn)
{
    // Each line has 26 bytes plus the digits of its number, 17,292 bytes in all. The wait for the
    // truncation note below confirms that this is more than the preview shows.
    QByteArray lines;
    for (int line = 1; line <= 600; ++line)
        lines += "line " + QByteArray::number(line) + " of a long text file\n";
    // 120 equal letters in one path component offer no place to break between words, while the
    // name stays within the usual limit of 255 bytes.
    const QString folderPath = dir->filePath(QStringLiteral("long/") + QString(120, u'n'));
    TestSupport::writeFile(folderPath + QStringLiteral("/notes.txt"), lines);
    const QUrl folder = QUrl::fromLocalFile(folderPath);
    window->coordinator().navigate(folder, PanelID::left);
    // The address is checked along with the count, so the listing of the folder shown before
    // cannot satisfy the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model()->currentURL() == folder && model()->displayItems().size() == 1; },
        10000));
    const QUrl notes = QUrl::fromLocalFile(folderPath + QStringLiteral("/notes.txt"));
    model()->setSelectedItemIDs({notes});
    QLabel* truncated = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Found by its localized text among the visible labels; the wait also needs the
            // attributes of this very file, so that both parts are in the column when it is
            // measured.
            for (QLabel* label : info()->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == L10n::text("preview.text.truncated"))
                    truncated = label;
            return truncated && info()->propertiesView()->attributes()
                   && info()->propertiesView()->attributes()->url == notes;
        },
        10000));
    // Lets pending layout work finish, since the check that follows compares real widget sizes.
    QApplication::processEvents();
    // The texts are joined and compared with an empty string, so a failure prints the ones that
    // are cut.
    EXPECT_EQ(cutTexts(info()).join(u'\n').toStdString(), "");
    FilePropertiesView* properties = info()->propertiesView();
    ASSERT_EQ(properties->rowText("file_properties.path"), notes.toLocalFile());
    keepPicture(window->rightSidebarView(), QStringLiteral("inspector-long-path.png"));

    // What a user selects and copies is the path itself, with nothing put in where it breaks.
    WrappedTextView* path = nullptr;
    // The value is picked by its full text, so a path altered for display would not be found here.
    for (WrappedTextView* value : properties->findChildren<WrappedTextView*>())
        if (value->text() == notes.toLocalFile())
            path = value;
    ASSERT_TRUE(path);
    EXPECT_GT(path->heightForWidth(path->width()), 2 * path->fontMetrics().height())
        << "the path shows on several lines";
    path->selectAll();
    path->copy();
    // An exact comparison: a line break or an invisible character put in for wrapping would make
    // the copied text differ from the path.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), notes.toLocalFile());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    // The clipboard belongs to the whole application, so the test does not leave its text there.
    QGuiApplication::clipboard()->clear();

    // Get Info shows the same path, whole, in its own narrower window.
    QAction* getInfo = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        // Menu texts can contain an ampersand that marks the access key. It is removed from a copy
        // of the text, so the action itself stays unchanged.
        if (action->text().remove(u'&') == L10n::text("filelist.menu.properties"))
            getInfo = action;
    }
    ASSERT_TRUE(getInfo);
    getInfo->trigger();
    // Becomes null once the window is deleted, which the end of the test waits for after closing
    // it.
    QPointer<FilePropertiesWindow> shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The controller looks up the window by the item's URL. The window can exist before
            // its attributes have loaded, so both are awaited, along with the properties being
            // visible.
            shown = FilePropertiesWindowController::shared().window(notes);
            return shown && shown->loader()->attributes().has_value()
                   && shown->propertiesView()->isVisible();
        },
        10000));
    QApplication::processEvents();
    EXPECT_EQ(shown->propertiesView()->rowText("file_properties.path"), notes.toLocalFile());
    EXPECT_EQ(cutTexts(shown->propertiesView()).join(u'\n').toStdString(), "");
    keepPicture(shown, QStringLiteral("get-info-long-path.png"));
    shown->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown; }, 10000));
}

// Two selected items must give two windows, each found by its own URL. The second half edits a
// comment in the inspector and needs a file system with user extended attributes; without them the
// test is reported as skipped after the window checks have run.
TEST_F(MainWindowInspectorTest, GetInfoOpensAnEditableWindowPerItemAndTheInspectorEditsToo)
{
    model()->setSelectedItemIDs({url("alpha.txt"), url("gamma.png")});
    QAction* getInfo = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->text().remove(u'&') == L10n::text("filelist.menu.properties"))
            getInfo = action;
    }
    ASSERT_TRUE(getInfo);
    getInfo->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return FilePropertiesWindowController::shared().window(url("alpha.txt"))
                   && FilePropertiesWindowController::shared().window(url("gamma.png"));
        },
        10000));
    QPointer<FilePropertiesWindow> shown =
        FilePropertiesWindowController::shared().window(url("alpha.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->loader()->attributes().has_value(); }, 10000));
    EXPECT_TRUE(shown->propertiesView()->hiddenBox()->isEnabled());
    for (const char* name : {"alpha.txt", "gamma.png"})
        FilePropertiesWindowController::shared().window(url(name))->close();
    // Waits until the closed window is really deleted, so that it is gone before the inspector is
    // used to edit the same file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown; }, 10000));

    // The inspector's compact properties edit the item as well.
    if (!TestSupport::supportsUserXattrs(dir->path()))
        GTEST_SKIP() << "no user extended attributes here";
    model()->setSelectedItemIDs({url("alpha.txt")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsItem("alpha.txt"); }, 10000));
    QLineEdit* comment = info()->propertiesView()->commentField();
    // Typed as a user types: in the focused field, so the window's key commands stand aside.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The field takes focus as if clicked, after the window has become active. The Return key then
    // goes to a focused field and commits the text.
    comment->setFocus(Qt::MouseFocusReason);
    comment->setText(QStringLiteral("from the inspector"));
    QTest::keyClick(comment, Qt::Key_Return);
    FilePropertiesLoader* loader = window->rightSidebarView()->propertiesLoader();
    // The loader's attributes are read, not the field, because the field holds the typed text
    // whether or not it was saved. On failure the message adds the field's state, the loader's
    // error and the comment it holds, with fallbacks for missing values.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return loader->attributes()
                   && loader->attributes()->finderComment == QStringLiteral("from the inspector");
        },
        10000))
        << "comment field read-only: " << comment->isReadOnly()
        << ", error: " << loader->errorMessage().toStdString() << ", shown: "
        << loader->attributes()
               .value_or(FileAttributes{})
               .finderComment.value_or("none")
               .toStdString();
}

// The inspector opens and closes from the View menu and its key, not only from the toolbar's
// last button (which a window of the default width keeps behind its "»").
TEST_F(MainWindowInspectorTest, TheViewMenuAndItsKeyShowAndHideTheInspector)
{
    QAction* item = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->objectName() == QLatin1String("menu.toggle_inspector"))
            item = action;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F11));
    // The set-up turned the inspector on, so the test starts from visible: the menu item hides it
    // and the key brings it back. Both directions are covered, one by each way of triggering.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->rightSidebar()->isVisible(); }));
    item->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->rightSidebar()->isVisible(); }));
    QApplication::setActiveWindow(window.get());
    // The shortcut belongs to the window and needs it active, so this wait comes before the key is
    // sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->windowHandle(), Qt::Key_F11);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->rightSidebar()->isVisible(); }));
}

// Counts of a thousand and more are grouped as the locale groups digits ("1,203 items"); a
// system of the "C" locale, which groups none, gets the English texts' grouping.
TEST_F(MainWindowInspectorTest, ItemCountsGroupTheirDigits)
{
    // The current default locale is captured before the next line replaces it. The guard puts it
    // back on leaving the test, also when an assertion returns early, so other tests do not run in
    // the "C" locale.
    const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
    QLocale::setDefault(QLocale::c());
    // 1200 new files and the three from the set-up make 1203, which is past the first point where
    // digits are grouped.
    for (int i = 0; i < 1200; ++i)
        TestSupport::writeFile(dir->filePath(QStringLiteral("listing/many-%1.txt").arg(i)), "m");
    model()->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->displayItems().size() == 1203; }, 20000));
    model()->selectAll();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Both the page and the text are awaited, since the statistics are filled in after the
            // selection changes.
            return info()->shownPage() == QStringLiteral("multi")
                   && info()->statsView()->itemsText().contains(QStringLiteral("1,203"));
        },
        20000))
        << info()->statsView()->itemsText().toStdString();
}
