#include "App/MainWindow.h"
#include "Common/UI/RenameTextField.h"
#include "Common/UI/WrappedTextView.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/IconGrid/Views/IconCellPainter.h"
#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Features/IconGrid/Views/IconFileView.h"
#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/PaintedText.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Colours no theme draws an icon of whole: where a launcher's own icon is shown, its colour is.
const QColor themeColour(12, 201, 34);
const QColor pictureColour(203, 17, 181);
const QString themeIcon = QStringLiteral("tessaplume-test-launcher");

bool saveSolid(const QColor& colour, const QString& path)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

int pixelsOf(const QImage& shot, const QRect& area, const QColor& colour)
{
    int count = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += shot.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// One file of the folder: its bytes and contents, what the views show for it and which of the
// two icon colours (none: its type's icon).
struct Launcher {
    const char* label;
    QByteArray fileName;
    QByteArray contents;
    QString shown;
    std::optional<QColor> colour;
};

// A folder of launchers shown by the real window, with the user's languages German, then French
// (as the desktop gives them in LANGUAGE), and an icon theme holding one launcher's icon.
class MainWindowLaunchersTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        defaults->set(QStringLiteral("showRightSidebar"), true);
        FilePropertiesWindowController::shared().setDefaults(defaults.get());
        hadLanguage = qEnvironmentVariableIsSet("LANGUAGE");
        savedLanguage = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", "de_DE:fr");

        // The test's icons last, so the machine's own theme keeps its index and its icons.
        const QString icons = dir->filePath("icons");
        TestSupport::writeFile(icons + "/hicolor/index.theme",
                               "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                               "[48x48/apps]\nSize=48\nType=Fixed\n");
        ASSERT_TRUE(saveSolid(themeColour, icons + "/hicolor/48x48/apps/" + themeIcon + ".png"));
        ASSERT_TRUE(saveSolid(pictureColour, dir->filePath("pictures/editor.png")));
        savedSearchPaths = QIcon::themeSearchPaths();
        savedTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths(savedSearchPaths + QStringList{icons});
        if (savedTheme.isEmpty())
            QIcon::setThemeName(QStringLiteral("hicolor"));

        folder = ByteNames::bytes(dir->filePath("Applications"));
        ASSERT_TRUE(QDir().mkpath(ByteNames::text(folder)));
        for (const Launcher& file : files())
            ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + file.fileName, file.contents))
                << file.label;

        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->coordinator().navigate(QUrl::fromLocalFile(ByteNames::text(folder)), PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !model().isLoading() && model().displayItems().size() == files().size()
                       && table() && table()->tableModel().rowCount() == files().size();
            },
            20000));
    }

    void TearDown() override
    {
        window.reset();
        // The scratch folder's own removal misses names that are not text.
        ByteNames::removeTree(folder);
        FilePropertiesWindowController::shared().setDefaults(nullptr);
        QIcon::setThemeSearchPaths(savedSearchPaths);
        QIcon::setThemeName(savedTheme);
        if (hadLanguage)
            qputenv("LANGUAGE", savedLanguage);
        else
            qunsetenv("LANGUAGE");
    }

    // In the order the views list them: by the name shown.
    QList<Launcher> files() const
    {
        const QByteArray picture = QFile::encodeName(dir->filePath("pictures/editor.png"));
        return {
            {"an ordinary file", "Alpha notes.txt", "[Desktop Entry]\nName=Zulu\n",
             QStringLiteral("Alpha notes.txt"), std::nullopt},
            {"a byte name", "\xE9t\xE9.desktop",
             "[Desktop Entry]\nName=Café Crème\nIcon=no-such-icon-anywhere\n",
             QStringLiteral("Café Crème"), std::nullopt},
            {"no Name", "Nameless.desktop",
             QByteArray("[Desktop Entry]\nType=Application\nIcon=") + themeIcon.toUtf8() + '\n',
             QStringLiteral("Nameless.desktop"), std::nullopt},
            {"no desktop entry", "Plain.desktop", "[Settings]\nName=Hidden\n",
             QStringLiteral("Plain.desktop"), std::nullopt},
            {"German, an icon by theme name", "a-calc.desktop",
             QByteArray("[Desktop Entry]\nName=Calculator\nName[de]=Rechner\n"
                        "Name[fr]=Calculatrice\nIcon=")
                 + themeIcon.toUtf8() + '\n',
             QStringLiteral("Rechner"), themeColour},
            {"French, an icon by path", "z-editor.desktop",
             QByteArray("[Desktop Entry]\nName=Editor\nName[fr]=Rédacteur\nIcon=") + picture + '\n',
             QStringLiteral("Rédacteur"), pictureColour},
            {"German, a hidden entry without icon", "m-clock.desktop",
             "[Desktop Entry]\nName=Clock\nName[de]=Uhr\nHidden=true\n", QStringLiteral("Uhr"),
             std::nullopt},
        };
    }

    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }
    ActiveTabView* view() const
    {
        for (auto* shown : window->findChildren<ActiveTabView*>())
            if (shown->model() == &model())
                return shown;
        return nullptr;
    }
    FileTableView* table() const
    {
        ActiveTabView* shown = view();
        return shown && shown->listView() ? shown->listView()->table() : nullptr;
    }
    QUrl url(const QByteArray& fileName) const
    {
        return QUrl::fromLocalFile(ByteNames::text(folder + '/' + fileName));
    }
    QAction* menuCommand(const char* name) const
    {
        for (QAction* top : window->menuBar()->actions())
            if (const QMenu* menu = top->menu())
                for (QAction* action : menu->actions())
                    if (action->objectName() == QLatin1String(name))
                        return action;
        return nullptr;
    }

    // Which of the two colours the picture shows, if either; for a failure, what it shows.
    static std::optional<QColor> colourIn(const QImage& shot, const QRect& area)
    {
        for (const QColor& colour : {themeColour, pictureColour})
            if (pixelsOf(shot, area, colour) > 0)
                return colour;
        return std::nullopt;
    }

    std::unique_ptr<MainWindow> window;
    QByteArray folder;
    bool hadLanguage = false;
    QByteArray savedLanguage;
    QStringList savedSearchPaths;
    QString savedTheme;
};

} // namespace

// The table, the icon grid and the column browser show each launcher by its Name in the user's
// language and its own icon, sorted by that Name; what is not a launcher that names itself keeps
// its file name and its type's icon. The tip of a name tells the file that holds it.
TEST_F(MainWindowLaunchersTest, TheFileViewsShowLaunchersByTheirNameAndIcon)
{
    const QList<Launcher> expected = files();
    FileTableView* list = table();
    QImage shot = list->viewport()->grab().toImage();
    for (int row = 0; row < expected.size(); ++row) {
        const Launcher& file = expected.at(row);
        SCOPED_TRACE(file.label);
        const QModelIndex name = list->model()->index(row, 0);
        EXPECT_EQ(name.data(Qt::DisplayRole).toString(), file.shown);
        EXPECT_TRUE(name.data(Qt::ToolTipRole)
                        .toString()
                        .contains(FileNameBytes::displayed(ByteNames::text(file.fileName))));
        // The icon stands at the start of the name's cell.
        const QRect cell = list->visualRect(name);
        EXPECT_EQ(colourIn(shot, QRect(cell.left(), cell.top(), 30, cell.height())), file.colour);
    }

    window->findChild<QAction*>(QStringLiteral("toolbar.view_mode.icon"))->trigger();
    IconCollectionView* grid = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            grid =
                view()->iconView() ? view()->iconView()->findChild<IconCollectionView*>() : nullptr;
            return grid && grid->isVisible() && grid->inputs().items.size() == expected.size();
        },
        10000));
    QTest::qWait(50); // laid out on its next turn
    const QStringList gridTexts = PaintedText::textsOf(*grid->viewport());
    shot = grid->viewport()->grab().toImage();
    for (int index = 0; index < expected.size(); ++index) {
        const Launcher& file = expected.at(index);
        SCOPED_TRACE(file.label);
        EXPECT_EQ(grid->inputs().items.at(index).displayName(), file.shown);
        // Names wrap at their blanks; a long file name also inside a word.
        if (!file.shown.contains(u'.')) {
            EXPECT_TRUE(gridTexts.join(u' ').contains(file.shown))
                << gridTexts.join(" | ").toStdString();
        }
        const QRectF picture =
            IconCellPainter::pictureRect(grid->itemViewportRect(index), grid->inputs().iconSize);
        EXPECT_EQ(colourIn(shot, picture.toAlignedRect()), file.colour);
    }

    window->findChild<QAction*>(QStringLiteral("toolbar.view_mode.column"))->trigger();
    ColumnPane* column = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            column = view()->columnView() ? view()->columnView()->pane(0) : nullptr;
            return column && column->isVisible()
                   && column->controller().model().displayItems().size() == expected.size();
        },
        10000));
    QTest::qWait(50);
    const QStringList columnTexts = PaintedText::textsOf(*column->viewport());
    shot = column->viewport()->grab().toImage();
    for (int row = 0; row < expected.size(); ++row) {
        const Launcher& file = expected.at(row);
        SCOPED_TRACE(file.label);
        EXPECT_TRUE(columnTexts.contains(file.shown)) << columnTexts.join(" | ").toStdString();
        EXPECT_EQ(colourIn(shot, column->rowViewportRect(row)), file.colour);
    }
}

// The inspector and Get Info head a launcher with its Name and icon; renaming it edits the file
// name, which is what it has on disk.
TEST_F(MainWindowLaunchersTest, TheInspectorAndGetInfoShowTheNameAndRenamingEditsTheFile)
{
    const QUrl calculator = url("a-calc.desktop");
    model().setSelectedItemIDs({calculator});
    RightSidebarInfoTab* info = window->rightSidebarView()->infoTab();
    // The icon is laid out on a later turn than the name is set.
    const auto showsIcon = [](QWidget* shown) {
        return pixelsOf(shown->grab().toImage(), shown->rect(), themeColour) > 100;
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return info->shownName() == QStringLiteral("Rechner"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsIcon(info); }, 10000));

    QAction* getInfo = menuCommand("filelist.menu.properties");
    ASSERT_TRUE(getInfo);
    getInfo->trigger();
    QPointer<FilePropertiesWindow> properties;
    WrappedTextView* heading = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            properties = FilePropertiesWindowController::shared().window(calculator);
            heading = properties
                          ? properties->findChild<WrappedTextView*>(QStringLiteral("itemName"))
                          : nullptr;
            return heading && heading->text() == QStringLiteral("Rechner");
        },
        10000));
    EXPECT_TRUE(properties->windowTitle().contains(QStringLiteral("Rechner")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsIcon(properties); }, 10000));
    properties->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !properties; }, 10000));

    QApplication::setActiveWindow(window.get());
    QAction* rename = menuCommand("filelist.menu.rename");
    ASSERT_TRUE(rename);
    rename->trigger();
    RenameTextField* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            field = table()->findChild<RenameTextField*>();
            return field && field->isVisible();
        },
        10000));
    EXPECT_EQ(field->text(), QStringLiteral("a-calc.desktop"));
    QTest::keyClick(field, Qt::Key_Escape);
}
