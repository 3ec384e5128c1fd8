#include "Common/UI/FileOrFolderDialog.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QSet>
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

// Qt's dialog lists a folder by its names' UTF-8 and leaves out a name that is not UTF-8, so such
// a name can be neither seen nor chosen there; what it can choose reaches the app as the name's
// bytes, and the folder it starts in is found by them.
TEST(FileOrFolderDialog, WhatItChoosesIsTheNamesBytes)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QByteArray root = ByteNames::bytes(scratch->path());
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const bool text = QString::fromUtf8(name.bytes).toUtf8() == name.bytes;
        // A folder so named could not be entered: the file waits in a plain one.
        const QByteArray folder = root + "/in " + (text ? name.bytes.left(200) : "bytes");
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + name.bytes, "x"));
        ASSERT_TRUE(ByteNames::writeRaw(folder + "/~plain", "x"));
        QString started;
        QStringList listed;
        bool acted = false;
        int ticks = 0;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<FileOrFolderDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (acted) {
                dialog->reject();
                return;
            }
            started = dialog->directory().absolutePath();
            QListView* list = dialog->findChild<QListView*>("listView");
            const int rows = list ? list->model()->rowCount(list->rootIndex()) : 0;
            listed.clear();
            QModelIndex named;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
                listed << index.data().toString();
                if (index.data().toString() != "~plain")
                    named = index;
            }
            // The listing comes in at once; a test that fails gives up in time.
            if (!listed.contains("~plain") && ++ticks < 1000)
                return;
            acted = true;
            if (!named.isValid())
                return;
            // Chosen as the user does: a click on its row, then Choose.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(named).center());
            dialog->accept();
        });
        answer.start();
        const auto chosen = FileOrFolderDialog::pick(nullptr, "Add", false,
                                                     QUrl::fromLocalFile(ByteNames::text(folder)));
        answer.stop();
        ByteNames::removeTree(folder);
        // The dialog's own form: the name's UTF-8 as text.
        EXPECT_EQ(started.toUtf8(), folder);
        if (!text) {
            EXPECT_EQ(listed, QStringList{"~plain"});
            EXPECT_FALSE(chosen.has_value());
            continue;
        }
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
                  (QSet<QString>{QString::fromUtf8(name.bytes), "~plain"}));
        ASSERT_TRUE(chosen.has_value());
        ASSERT_EQ(chosen->size(), 1);
        EXPECT_EQ(ByteNames::bytes(chosen->first().toLocalFile()), folder + '/' + name.bytes)
            << chosen->first().toString().toStdString();
    }
}
