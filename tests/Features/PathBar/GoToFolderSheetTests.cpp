#include "Features/PathBar/Views/GoToFolderSheet.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Support/PoolHold.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(GoToFolderSheet, ResolvesTypedPathsExactlyAsTyped)
{
    auto scratch = TestSupport::makeScratchDir();
    const QString root = scratch->path();
    QDir().mkpath(root + "/Projects/sub");
    TestSupport::writeFile(root + "/Projects/notes.txt", "x");
    QFile::link(root + "/Projects", root + "/link");
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(root);

    struct Case {
        QString typed;
        QString folder; // empty: refused with `key`
        QString key;
    };
    const QList<Case> cases{
        {"~/", QDir::homePath(), {}},
        {"~", QDir::homePath(), {}},
        {root + "/Projects/", root + "/Projects", {}},
        {root + "/Projects/sub/../sub/.", root + "/Projects/sub", {}},
        {"Projects/sub", root + "/Projects/sub", {}},
        {root + "/link", root + "/link", {}},
        {root + "/Projects/notes.txt", {}, "go_to_folder.error.not_directory"},
        {root + "/Projects ", {}, "go_to_folder.error.not_found"},
        {root + "/missing", {}, "go_to_folder.error.not_found"},
    };
    for (const Case& c : cases) {
        const auto result = GoToFolderSheet::resolve(c.typed);
        if (c.folder.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<GoToFolderSheet::Rejection>(result))
                << c.typed.toStdString();
            EXPECT_EQ(std::get<GoToFolderSheet::Rejection>(result).messageKey, c.key);
        } else {
            ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << c.typed.toStdString();
            EXPECT_EQ(std::get<QUrl>(result), QUrl::fromLocalFile(c.folder))
                << c.typed.toStdString();
        }
    }
    QDir::setCurrent(savedCwd);
}

TEST(GoToFolderSheet, StaysOpenOnErrorsAndSubmitsAFolderOnce)
{
    auto scratch = TestSupport::makeScratchDir();
    QList<QUrl> submitted;
    GoToFolderSheet sheet(QStringLiteral("~/"), [&](const QUrl& url) { submitted << url; });
    sheet.show();
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("~/"));

    sheet.field()->setText(scratch->filePath("nowhere"));
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.errorMessage().isEmpty(); }, 20000));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(submitted.isEmpty());

    sheet.field()->setText(scratch->path());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 20000));
    EXPECT_EQ(submitted, QList<QUrl>{QUrl::fromLocalFile(scratch->path())});
}

// The check of the typed path waits on the disk off the main thread: with every worker busy the
// sheet stays open and the window answers, and the answer comes once a worker is free.
TEST(GoToFolderSheet, TheWindowAnswersWhileThePathIsChecked)
{
    auto scratch = TestSupport::makeScratchDir();
    QList<QUrl> submitted;
    GoToFolderSheet sheet(QStringLiteral("~/"), [&](const QUrl& url) { submitted << url; });
    sheet.show();
    sheet.field()->setText(scratch->path());
    {
        TestSupport::PoolHold busy(*BlockingWorkPool::instance());
        ASSERT_TRUE(QTest::qWaitFor([&] { return busy.allHeld(); }, 20000));
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        bool answered = false;
        QTimer::singleShot(1, [&] { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(submitted.isEmpty());
        QTest::keyClick(sheet.field(), Qt::Key_Return); // a second Return while checking
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 20000));
    EXPECT_EQ(submitted, QList<QUrl>{QUrl::fromLocalFile(scratch->path())});
}

} // namespace
