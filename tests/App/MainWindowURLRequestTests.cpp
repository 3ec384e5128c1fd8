#include "App/MainWindow.h"
#include "App/MainWindowURLActions.h"
#include "Common/UI/URLActionConfirmDialog.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/FileNameBytes.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/PanelListing.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Requests of other programs as the file-manager helper sends them, through the real window.
class MainWindowURLRequestTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        URLActionHandler::shared().takePendingActions();
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->show();
    }

    static QString encoded(const QByteArray& path)
    {
        return QString::fromLatin1(path.toPercentEncoding("/"));
    }
    static QString encoded(const QString& path) { return encoded(QFile::encodeName(path)); }

    QStringList rows() const
    {
        QStringList texts;
        URLActionConfirmDialog* dialog = window->urlActions().dialog();
        for (int i = 0; dialog && i < dialog->items()->count(); ++i)
            texts.append(dialog->items()->item(i)->text());
        return texts;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// One row per item, control characters escaped: "two\nlines" is one folder, never two paths.
TEST_F(MainWindowURLRequestTest, EachItemIsOneRowAndNamesCannotPassForTwo)
{
    const QString tricky = dir->filePath("two\nlines");
    const QString plain = dir->filePath("plain");
    QDir().mkpath(tricky);
    QDir().mkpath(plain);
    URLActionHandler::shared().handle("tessaplume://open?paths=" + encoded(tricky)
                                      + "&paths=" + encoded(plain));
    ASSERT_TRUE(window->urlActions().dialog());
    EXPECT_EQ(rows(), (QStringList{dir->filePath("two\\nlines"), plain}));
    EXPECT_FALSE(window->urlActions().dialog()->message()->text().contains(u'\n'));
    window->urlActions().dialog()->allowButton()->click();

    // Every folder opens: the first in front, the other in a tab of its own.
    NavigationCoordinator& coordinator = window->coordinator();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return coordinator.activeTab()->history().current == QUrl::fromLocalFile(tricky); },
        10000));
    QList<QUrl> shown;
    for (const TabStatePtr& tab : coordinator.tabs())
        shown.append(tab->history().current);
    EXPECT_TRUE(shown.contains(QUrl::fromLocalFile(plain)));
}

// A folder whose name is not UTF-8 is shown readably and opens, its bytes kept.
TEST_F(MainWindowURLRequestTest, AFolderWhoseNameIsNotTextIsShownReadablyAndOpens)
{
    const QByteArray latin1 = QFile::encodeName(dir->path()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0700), 0);
    ASSERT_TRUE(ByteNames::writeRaw(latin1 + "/inside", "x"));
    URLActionHandler::shared().handle("tessaplume://open?paths=" + encoded(latin1));
    ASSERT_TRUE(window->urlActions().dialog());
    EXPECT_EQ(rows(), QStringList{dir->path() + "/caf\\xE9"});
    ASSERT_TRUE(window->urlActions().dialog()->allowButton()->isEnabled());
    window->urlActions().dialog()->allowButton()->click();
    const QUrl folder = QUrl::fromLocalFile(FileNameBytes::toText(latin1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->coordinator().activeTab()->history().current == folder; }, 10000));
    FileListViewModel* model =
        TestSupport::showInPanel(*window, window->coordinator().activePanel(), folder, 1);
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items().first().name, "inside");
    ByteNames::removeTree(latin1);
}
