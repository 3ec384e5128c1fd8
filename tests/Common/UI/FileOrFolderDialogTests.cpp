#include "Common/UI/FileOrFolderDialog.h"
#include "Support/TestSupport.h"

#include <QDir>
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
