/*
 * Drives the chooser dialog in a real scratch folder whose names hold the lone byte E9, which is
 * not valid UTF-8. The fixture writes the files before each test, and shown() points a request at
 * them, shows the dialog and waits for its listing, so the tests act on rows that exist.
 * FileChooserDriver picks rows by their displayed spelling, in which that byte appears as the four
 * characters \xE9. Results are compared as URLs or raw bytes, so a name damaged on its way through
 * the dialog fails the test.
 */
#include "Domain/Support/FileNameBytes.h"
#include "Features/FileChooser/Views/FileChooserDialog.h"
#include "Support/ByteNames.h"
#include "Support/FileChooserDriver.h"
#include "Support/TestSupport.h"
#include "Support/ThemeBundleFixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A folder of names that are not UTF-8: a folder, a picture, a theme bundle, a text and a hidden
// picture, with a picture and a bundle inside the folder.
class FileChooserDialogTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        root = ByteNames::bytes(dir->path());
        // The folder must exist before the loops below, because each of them writes one file into
        // it. A hex escape swallows every hex digit after it, so a new name needs some other
        // character, such as a dot or slash, straight after \xE9.
        ASSERT_EQ(::mkdir((root + "/Ordner\xE9").constData(), 0755), 0);
        const QByteArray png = ThemeBundleFixture::png(Qt::red);
        for (const QByteArray& name :
             {QByteArray("bild\xE9.png"), QByteArray(".versteckt.png"),
              QByteArray("Ordner\xE9/innen\xE9.png")})
            ASSERT_TRUE(ByteNames::writeRaw(root + '/' + name, png));
        for (const QByteArray& name : {QByteArray("th\xE9me.tptheme"), QByteArray("notes.txt"),
                                       QByteArray("Ordner\xE9/alt.tptheme")})
            ASSERT_TRUE(ByteNames::writeRaw(root + '/' + name, "x"));
    }
    // Deletes the odd-named folder by its raw bytes while `dir` is still alive, including what a
    // test created inside it.
    void TearDown() override { ByteNames::removeTree(root + "/Ordner\xE9"); }

    // An empty path gives the scratch folder itself. The bytes go through ByteNames::text first,
    // so the URL can be compared with the ones the dialog reports.
    QUrl url(const QByteArray& relative = {}) const
    {
        return QUrl::fromLocalFile(ByteNames::text(relative.isEmpty() ? root : root + '/' + relative));
    }

    // A chooser of `request` shown in the scratch folder, once it has listed it.
    std::unique_ptr<FileChooserDialog> shown(FileChooserRequest request)
    {
        // The request is a copy, so a test can pass the same one to a second dialog.
        request.startFolder = url();
        auto chooser = std::make_unique<FileChooserDialog>(request);
        chooser->show();
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(FileChooserDriver::waitForListing(*chooser));
        return chooser;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QByteArray root;
};

} // namespace

TEST_F(FileChooserDialogTest, ListsWhatEachRequestAdmitsUnderEveryName)
{
    using Pick = FileChooserRequest::Pick;
    using Contents = FileChooserRequest::Contents;
    // `names` holds displayed spellings and must start with the folder, because the loop below
    // checks that entry by position.
    struct Case {
        const char* label;
        Pick pick;
        Contents contents;
        bool hidden;
        QStringList names;
    };
    const QString folder = QStringLiteral("Ordner\\xE9");
    const QString picture = QStringLiteral("bild\\xE9.png");
    const QString bundle = QStringLiteral("th\\xE9me.tptheme");
    const Case cases[] = {
        {"pictures", Pick::file, Contents::images, false, {folder, picture}},
        {"hidden pictures", Pick::file, Contents::images, true,
         {folder, picture, QStringLiteral(".versteckt.png")}},
        {"theme bundles", Pick::file, Contents::themeBundles, false, {folder, bundle}},
        {"a save panel for bundles", Pick::newFile, Contents::themeBundles, false, {folder, bundle}},
        {"folders", Pick::folder, Contents::any, false, {folder}},
        {"files and folders", Pick::fileOrFolder, Contents::any, false,
         {folder, picture, QStringLiteral("notes.txt"), bundle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FileChooserRequest request;
        request.pick = c.pick;
        request.contents = c.contents;
        request.showsHidden = c.hidden;
        auto chooser = shown(request);
        QStringList names = FileChooserDriver::shownNames(*chooser);
        // Folders first; the files' order is the list's collation.
        ASSERT_FALSE(names.isEmpty());
        // Takes the folder off the actual list, as mid(1) does for the expected one. For "files
        // and folders" the four names become three, which are then sorted on both sides so that
        // the locale's order cannot matter.
        EXPECT_EQ(names.takeFirst(), folder);
        QStringList expected = c.names.mid(1);
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

TEST_F(FileChooserDialogTest, EntersAFolderOfAnyNameAndChoosesByTheBytes)
{
    FileChooserRequest request;
    request.contents = FileChooserRequest::Contents::images;
    request.prompt = QStringLiteral("Use Picture");
    auto chooser = shown(request);
    EXPECT_EQ(chooser->chooseButton()->text(), QStringLiteral("Use Picture"));
    // Nothing is selected yet, so there is nothing to choose.
    EXPECT_FALSE(chooser->chooseButton()->isEnabled());

    // The default button on a selected folder enters it; Up comes back.
    ASSERT_TRUE(FileChooserDriver::click(*chooser, QStringLiteral("Ordner\\xE9")));
    // This request picks files, so choosing a folder goes into it instead of closing the dialog;
    // the new listing has to arrive before its names are read.
    FileChooserDriver::choose(*chooser);
    ASSERT_TRUE(FileChooserDriver::waitForListing(*chooser));
    EXPECT_EQ(chooser->folder(), url("Ordner\xE9"));
    EXPECT_EQ(FileChooserDriver::shownNames(*chooser), QStringList{"innen\\xE9.png"});
    QTest::mouseClick(chooser->upButton(), Qt::LeftButton);
    ASSERT_TRUE(FileChooserDriver::waitForListing(*chooser));
    EXPECT_EQ(chooser->folder(), url());

    // A double-click enters, a double-click on a picture chooses it.
    ASSERT_TRUE(FileChooserDriver::open(*chooser, QStringLiteral("Ordner\\xE9")));
    ASSERT_TRUE(FileChooserDriver::open(*chooser, QStringLiteral("innen\\xE9.png")));
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    // Fatal, because the next check calls first() on the list.
    ASSERT_EQ(chooser->chosen().size(), 1);
    EXPECT_EQ(ByteNames::bytes(FileNameBytes::localPath(chooser->chosen().first())),
              root + "/Ordner\xE9/innen\xE9.png");
}

TEST_F(FileChooserDialogTest, FoldersAreChosenSelectedOrShown)
{
    FileChooserRequest request;
    request.pick = FileChooserRequest::Pick::folder;
    auto chooser = shown(request);
    ASSERT_TRUE(FileChooserDriver::click(*chooser, QStringLiteral("Ordner\\xE9")));
    FileChooserDriver::choose(*chooser);
    // When folders are what is picked, the default button returns the selected folder; in the
    // picture test the same button enters it.
    EXPECT_EQ(chooser->chosen(), QList{url("Ordner\xE9")});

    auto inside = shown(request);
    ASSERT_TRUE(FileChooserDriver::open(*inside, QStringLiteral("Ordner\\xE9")));
    // Nothing inside has been selected, so the folder being shown is the answer, the same URL as
    // above.
    FileChooserDriver::choose(*inside);
    EXPECT_EQ(inside->chosen(), QList{url("Ordner\xE9")});
}

TEST_F(FileChooserDialogTest, ASavePanelTakesATypedOrListedNameAndAsksBeforeReplacing)
{
    FileChooserRequest request;
    request.pick = FileChooserRequest::Pick::newFile;
    request.contents = FileChooserRequest::Contents::themeBundles;
    request.suggestedName = QStringLiteral("Ocean.tptheme");
    auto chooser = shown(request);
    QLineEdit* name = chooser->nameField();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Ocean.tptheme"));
    // Only the stem is selected, so typing over it would keep the extension.
    EXPECT_EQ(name->selectedText(), QStringLiteral("Ocean"));

    // A typed name in a new folder in a folder of any name; the bundle's extension is added.
    ASSERT_TRUE(FileChooserDriver::open(*chooser, QStringLiteral("Ordner\\xE9")));
    // The timer starts before the click and stops right after it, so the name prompt has to be
    // answered while the click is still being handled, from the prompt's own event loop. Ticks
    // that find no input dialog do nothing.
    QTimer nameTheFolder;
    QObject::connect(&nameTheFolder, &QTimer::timeout, [&] {
        if (auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            ask->setTextValue(QStringLiteral("Themen"));
            ask->accept();
        }
    });
    nameTheFolder.start(10);
    QTest::mouseClick(chooser->newFolderButton(), Qt::LeftButton);
    nameTheFolder.stop();
    // Both conditions are needed: the folder changes to the new one, and its listing must be
    // complete before a name is typed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chooser->folder() == url("Ordner\xE9/Themen") && chooser->isListed(); },
        10000));
    // Replaces the whole text, extension included, so the .tptheme in the result can only have
    // been added by the dialog.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Neu"));
    FileChooserDriver::choose(*chooser);
    EXPECT_EQ(chooser->chosen(), QList{url("Ordner\xE9/Themen/Neu.tptheme")});

    // A listed name keeps its bytes; replacing it is asked first, and Cancel keeps the panel.
    auto again = shown(request);
    ASSERT_TRUE(FileChooserDriver::click(*again, QStringLiteral("th\\xE9me.tptheme")));
    EXPECT_EQ(again->nameField()->text(), QStringLiteral("th\\xE9me.tptheme"));
    QStringList questions;
    // The timer's lambda reads this by reference, so flipping it later changes the answer to the
    // next question.
    bool replace = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        questions << box->text();
        // With `replace` false the first button that is not destructive is clicked, with true the
        // destructive one. Returning at once ends the walk over the buttons of a box that has just
        // been answered.
        for (QAbstractButton* button : box->buttons())
            if ((box->buttonRole(button) == QMessageBox::DestructiveRole) == replace)
                return button->click();
    });
    answer.start(10);
    FileChooserDriver::choose(*again);
    EXPECT_TRUE(again->chosen().isEmpty());
    EXPECT_TRUE(again->isVisible());
    replace = true;
    FileChooserDriver::choose(*again);
    EXPECT_EQ(again->chosen(), QList{url("th\xE9me.tptheme")});
    // One question for each attempt; a box met by two ticks would have been counted twice.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions.value(0).contains(QStringLiteral("th\\xE9me.tptheme")))
        << questions.value(0).toStdString();
}
