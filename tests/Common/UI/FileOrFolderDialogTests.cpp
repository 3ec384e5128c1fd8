#include "Common/UI/FileOrFolderDialog.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(FileOrFolderDialog, ChoosesAFileOrAFolder)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString root = scratch->path();
    TestSupport::writeFile(root + "/note.txt");
    QDir(root).mkpath("Folder");
    for (const QString name : {"note.txt", "Folder"}) {
        FileOrFolderDialog dialog(nullptr, "Choose", false);
        dialog.setDirectory(root);
        dialog.selectFile(name);
        QTimer::singleShot(0, &dialog, [&] {
            dialog.accept();
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << name.toStdString();
        EXPECT_EQ(dialog.selectedUrls(), QList<QUrl>{QUrl::fromLocalFile(root + "/" + name)});
    }
}

TEST(FileOrFolderDialog, ChooseTakesSeveralFilesAndFoldersFromTheRealButton)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString root = scratch->path();
    for (const char* name : {"a.txt", "b.txt"})
        TestSupport::writeFile(root + "/" + name);
    QDir(root).mkpath("Folder");
    FileOrFolderDialog dialog(nullptr, "Add", true);
    dialog.setDirectory(root);
    dialog.open();
    QListView* list = dialog.findChild<QListView*>("listView");
    ASSERT_TRUE(list);
    const auto rowOf = [&](const QString& name) {
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
            if (index.data().toString() == name)
                return index;
        }
        return QModelIndex();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowOf("a.txt").isValid() && rowOf("b.txt").isValid()
                   && rowOf("Folder").isValid();
        },
        10000));

    // A file first, as the user clicks it: Choose must stay usable for files.
    QPushButton* choose = dialog.chooseButton();
    ASSERT_TRUE(choose);
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const char* name : {"a.txt", "Folder", "b.txt"}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualRect(rowOf(name)).center());
        modifiers = Qt::ControlModifier;
        EXPECT_TRUE(choose->isEnabled()) << name;
    }
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QList<QUrl> chosen = dialog.selectedUrls();
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (QList<QUrl>{QUrl::fromLocalFile(root + "/Folder"),
                                   QUrl::fromLocalFile(root + "/a.txt"),
                                   QUrl::fromLocalFile(root + "/b.txt")}));
}
