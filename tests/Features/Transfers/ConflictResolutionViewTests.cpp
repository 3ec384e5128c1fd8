/*
 * Checks that a file conflict is answered by pressing a button and in no other way. The view
 * reports the chosen policy with the state of its checkbox through a callback, and the sheet wraps
 * this in a dialog that refuses Escape and close until an answer arrives or the application quits.
 */
#include "Features/Transfers/Views/ConflictResolutionSheet.h"
#include "Features/Transfers/Views/ConflictResolutionView.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QPushButton* button(QWidget& view, int index)
{
    // Picks by position among the child buttons: 0 is replace and 1 is skip, so reordering them
    // breaks the callers.
    return view.findChildren<QPushButton*>().at(index);
}

} // namespace

TEST(ConflictResolutionView, ButtonsAnswerWithTheToggleValue)
{
    QList<FileTransferResolution> answers;
    ConflictResolutionView withToggle(QUrl::fromLocalFile("/tmp/Folder/"), true,
                                      [&](const FileTransferResolution& r) { answers.append(r); });
    auto* toggle = withToggle.findChild<QCheckBox*>();
    ASSERT_TRUE(toggle);
    toggle->setChecked(true);
    QTest::mouseClick(button(withToggle, 1), Qt::LeftButton);
    // The checkbox is read at the time of the click, so the first answer carries true and the two
    // after it false.
    toggle->setChecked(false);
    QTest::mouseClick(button(withToggle, 0), Qt::LeftButton);
    withToggle.keepBothButton()->click();
    EXPECT_EQ(answers,
              (QList<FileTransferResolution>{{FileTransferConflictPolicy::skip, true},
                                             {FileTransferConflictPolicy::replace, false},
                                             {FileTransferConflictPolicy::keepBoth, false}}));
    // The trailing slash leaves the URL without a file name, so the folder's name must be found
    // another way.
    EXPECT_EQ(ConflictResolutionView::displayName(QUrl::fromLocalFile("/tmp/Folder/")), "Folder");

    ConflictResolutionView plain(QUrl::fromLocalFile("/tmp/a.txt"), false, {});
    EXPECT_FALSE(plain.findChild<QCheckBox*>());
}

TEST(ConflictResolutionSheet, OnlyAButtonEndsIt)
{
    int answered = 0;
    ConflictResolutionSheet sheet(QUrl::fromLocalFile("/tmp/a.txt"), false,
                                  [&](const FileTransferResolution&) { ++answered; });
    sheet.show();
    // A plain QDialog would be rejected by Escape.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.close());
    // Return presses the default button, which answers once and closes the sheet as accepted.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// A quit closes the dialogs first: an open question must not hold the app (a logout's SIGTERM, the
// File menu's Quit) up. The quit itself is stopped at the application here, once the sheet saw it.
TEST(ConflictResolutionSheet, TheAppsQuitClosesItUnanswered)
{
    struct QuitStop : QObject {
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
    } stop;
    // Qt runs the filter installed last first. This one goes in before the sheet exists, so one
    // that the sheet installs sees the event earlier.
    qApp->installEventFilter(&stop);
    int answered = 0;
    ConflictResolutionSheet sheet(QUrl::fromLocalFile("/tmp/a.txt"), false,
                                  [&](const FileTransferResolution&) { ++answered; });
    sheet.show();
    ASSERT_FALSE(sheet.close());

    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    qApp->removeEventFilter(&stop);
    // The same call was refused before the quit. It now succeeds, and the callback still hasn't
    // run.
    EXPECT_TRUE(sheet.close());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(answered, 0);
}
