#include "Support/TestSupport.h"

#include "Domain/Support/Localization.h"
#include "Features/Compare/Views/CompareView.h"
#include "Features/Compare/Views/CompareWindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using Kind = CompareDifference::Kind;

TEST(CompareView, RowEntriesFollowTheSideOfEachDifference)
{
    auto* model = new CompareViewModel(std::nullopt);
    CompareView view(model);
    QList<QUrl> revealed;
    QList<QUrl> opened;
    view.setRevealer([&](const QUrl& item) { revealed << item; });
    view.setOpener([&](const QUrl& item) { opened << item; });
    const QList<QUrl> roots{QUrl::fromLocalFile("/left"), QUrl::fromLocalFile("/right")};
    qsizetype next = 0;
    model->setTargetPicker([&](CompareViewModel::Mode, bool) { return roots[next++]; });
    model->pickFirst();
    model->pickSecond();
    EXPECT_EQ(view.findChild<QLabel*>("firstPath")->toolTip(), "/left");

    const QStringList first{"compare.reveal_first", "compare.open_first"};
    const QStringList second{"compare.reveal_second", "compare.open_second"};
    const struct {
        Kind kind;
        QStringList entries;
    } cases[] = {
        {Kind::onlyInLeft, first + QStringList{"", "compare.copy_to_second"}},
        {Kind::onlyInRight, second + QStringList{"", "compare.copy_to_first"}},
        {Kind::typeMismatch,
         first + second + QStringList{"", "compare.copy_to_second", "compare.copy_to_first"}},
        {Kind::contentDiffers,
         first + second + QStringList{"", "compare.copy_to_second", "compare.copy_to_first"}},
        {Kind::unreadable, first + second},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(view.makeRowMenu({"a/b/c.txt", c.kind}, nullptr));
        QStringList names;
        for (QAction* action : menu->actions())
            names << action->objectName();
        EXPECT_EQ(names, c.entries) << int(c.kind);
    }
    std::unique_ptr<QMenu> menu(view.makeRowMenu({"a/b/c.txt", Kind::onlyInRight}, nullptr));
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile("/right/a/b/c.txt")});
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile("/right/a/b/c.txt")});
}

TEST(CompareView, ShowsModeOptionsAndTheDifferenceList)
{
    std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    TestSupport::writeFile(dir->filePath("L/x"), "1");
    TestSupport::writeFile(dir->filePath("R/y"), "1");
    auto* model = new CompareViewModel(QUrl::fromLocalFile(dir->filePath("L")));
    CompareView view(model);
    view.show();
    QCheckBox* hidden = view.findChild<QCheckBox*>("includeHidden");
    QPushButton* run = view.findChild<QPushButton*>("runButton");
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_FALSE(run->isEnabled());
    EXPECT_EQ(view.findChild<QLabel*>("secondPath")->text(), "—");

    model->setTargetPicker(
        [&](CompareViewModel::Mode, bool) { return QUrl::fromLocalFile(dir->filePath("R")); });
    model->pickSecond();
    EXPECT_TRUE(run->isEnabled());
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->outcome() && !model->isRunning(); }));
    QTreeWidget* list = view.findChild<QTreeWidget*>("differences");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "x");
    EXPECT_EQ(list->topLevelItem(0)->text(1), CompareView::kindLabel(Kind::onlyInLeft));
    EXPECT_EQ(list->topLevelItem(1)->toolTip(0), "y");
    EXPECT_EQ(view.findChild<QLabel*>("verdict")->text(),
              QStringLiteral("⚠ ") + L10n::format("compare.result.diff_count", {"2"}));

    view.findChild<QPushButton*>("compare.mode.file")->click();
    EXPECT_EQ(model->mode(), CompareViewModel::Mode::file);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(list->isVisible());
}

TEST(CompareWindowController, KeepsOneWindowUntilItCloses)
{
    CompareWindowController& controller = CompareWindowController::shared();
    controller.show(std::nullopt);
    CompareView* first = controller.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(520, 560));
    controller.show(QUrl::fromLocalFile("/"));
    EXPECT_EQ(controller.window(), first);
    EXPECT_FALSE(first->viewModel().firstURL());
    first->close();
    EXPECT_EQ(controller.window(), nullptr);
    controller.show(QUrl::fromLocalFile("/"));
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->viewModel().firstURL(), QUrl::fromLocalFile("/"));
    controller.window()->close();
}
