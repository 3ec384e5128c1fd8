#include "Common/UI/RenameTextField.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(RenameTextField, InitialSelectionLeavesOutTheExtension)
{
    using Range = std::pair<int, int>;
    EXPECT_EQ(RenameTextField::initialSelection("report.final.pdf", true), Range(0, 12));
    EXPECT_EQ(RenameTextField::initialSelection("report.final.pdf", false), Range(0, 16));
    EXPECT_EQ(RenameTextField::initialSelection(".zshrc", true), Range(0, 6));
    EXPECT_EQ(RenameTextField::initialSelection("Makefile", true), Range(0, 8));
}

TEST(RenameTextField, ReportsExactlyOneOutcome)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    QStringList outcomes;
    QString bound;
    auto* field =
        new RenameTextField("report.final.pdf", true,
                            {[&](const QString& text) { bound = text; },
                             [&] { outcomes << "commit"; }, [&] { outcomes << "cancel"; }});
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000));
    EXPECT_EQ(field->selectedText(), "report.final");

    QTest::keyClicks(field, "draft");
    EXPECT_EQ(bound, "draft.pdf");
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Return);
    other->setFocus();
    EXPECT_EQ(outcomes, QStringList({"cancel"}));

    // Leaving the field while it stays on screen confirms the name.
    auto* second = new RenameTextField("a.txt", false, {{}, [&] { outcomes << "commit"; }, {}});
    layout->addWidget(second);
    second->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasFocus(); }, 10000));
    other->setFocus();
    EXPECT_EQ(outcomes, QStringList({"cancel", "commit"}));
}

TEST(RenameTextField, LosingFocusToAnotherWindowOrAPopupKeepsEditing)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    int commits = 0;
    auto* field = new RenameTextField("a.txt", false, {{}, [&] { ++commits; }, {}});
    layout->addWidget(field);
    window.show();
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(field, &focusOut);
    }
    EXPECT_EQ(commits, 0);
    QFocusEvent clickedElsewhere(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &clickedElsewhere);
    EXPECT_EQ(commits, 1);
}
