#include "Common/UI/PanelClickObserver.h"
#include "Common/UI/TableFirstResponderBridge.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window with two panels' tables, a button, a text field and a bridge for the first table.
struct FocusWindow {
    QWidget window;
    QTableWidget* table = new QTableWidget(3, 2);
    QTableWidget* otherTable = new QTableWidget(3, 2);
    QPushButton* button = new QPushButton(QStringLiteral("Go"));
    QLineEdit* field = new QLineEdit;
    TableFirstResponderBridge bridge;

    FocusWindow()
    {
        auto* layout = new QHBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(table), static_cast<QWidget*>(otherTable),
                           static_cast<QWidget*>(button), static_cast<QWidget*>(field)})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        bridge.setTableView(table);
        bridge.setShouldEnforceFocus(true);
        table->setFocus();
        bridge.observeWindowIfNeeded();
        QApplication::processEvents();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST(TableFirstResponderBridge, TakesFocusBackOnlyFromControlsThatAreNotEditorsOrTables)
{
    FocusWindow w;
    w.button->setFocus();
    w.settle();
    EXPECT_TRUE(w.table->hasFocus()) << "a button keeps no focus from the active table";

    w.field->setFocus();
    w.settle();
    EXPECT_TRUE(w.field->hasFocus()) << "typing elsewhere is never interrupted";

    w.otherTable->setFocus();
    w.settle();
    EXPECT_TRUE(w.otherTable->hasFocus()) << "another panel's table keeps the focus it got";

    w.table->setFocus();
    w.settle();
    w.table->clearFocus();
    w.settle();
    EXPECT_TRUE(w.table->hasFocus()) << "focus lost to nothing comes back";
}

TEST(TableFirstResponderBridge, InactivePanelLeavesFocusAloneAndResignsOnlyItsOwn)
{
    FocusWindow w;
    w.bridge.setShouldEnforceFocus(false);
    w.button->setFocus();
    w.settle();
    EXPECT_TRUE(w.button->hasFocus());

    w.bridge.resignFocus();
    EXPECT_TRUE(w.button->hasFocus()) << "resigning a table without focus changes nothing";
    w.table->setFocus();
    w.bridge.resignFocus();
    EXPECT_FALSE(w.table->hasFocus());
}

TEST(PanelClickObserver, ReportsLeftClicksInsideWithoutTakingThem)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* panel = new QWidget;
    auto* inner = new QHBoxLayout(panel);
    auto* button = new QPushButton(QStringLiteral("Inside"));
    inner->addWidget(button);
    auto* outside = new QPushButton(QStringLiteral("Outside"));
    layout->addWidget(panel);
    layout->addWidget(outside);
    int clicks = 0;
    new PanelClickObserver(panel, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy pressed(button, &QPushButton::clicked);
    // Clicks as the window system delivers them: to the window, at a point in it.
    const auto clickAt = [&window](QWidget* target, Qt::MouseButton mouseButton) {
        QTest::mouseClick(window.windowHandle(), mouseButton, {},
                          target->mapTo(&window, target->rect().center()));
    };

    clickAt(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pressed.count(), 1) << "the click still reaches the button";

    clickAt(button, Qt::RightButton);
    clickAt(outside, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
}

} // namespace
