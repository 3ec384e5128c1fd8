#include "Features/PathBar/Views/GoToFolderSheet.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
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
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.errorMessage().isEmpty());
    EXPECT_TRUE(submitted.isEmpty());

    sheet.field()->setText(scratch->path());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(submitted, QList<QUrl>{QUrl::fromLocalFile(scratch->path())});
}

} // namespace
