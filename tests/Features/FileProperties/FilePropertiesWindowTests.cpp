#include "Common/UI/WrappedTextView.h"
#include "Domain/Support/Localization.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/DisclosureSection.h"
#include "Features/FileProperties/Views/FilePropertiesView.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FilePropertiesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(scratch->filePath("defaults.json"));
        FilePropertiesWindowController::shared().setDefaults(defaults.get());
        TestSupport::writeFile(path("item.txt"), "12345");
        ::chmod(QFile::encodeName(path("item.txt")).constData(), 0644);
    }
    void TearDown() override { FilePropertiesWindowController::shared().setDefaults(nullptr); }

    QString path(const char* name) const { return scratch->path() + u'/' + QLatin1String(name); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    static FilePropertiesWindow* loaded(const QUrl& url)
    {
        FilePropertiesWindow* window = FilePropertiesWindowController::shared().window(url);
        if (!window)
            return nullptr;
        if (!QTest::qWaitFor([window] { return window->loader()->attributes().has_value(); },
                             10000))
            return nullptr;
        return window;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<UserDefaults> defaults;
};

} // namespace

TEST_F(FilePropertiesWindowTest, OneWindowPerItemThatEscapeAndCtrlWClose)
{
    FilePropertiesWindowController& controller = FilePropertiesWindowController::shared();
    controller.show(url("item.txt"));
    QPointer<FilePropertiesWindow> first = controller.window(url("item.txt"));
    ASSERT_TRUE(first);
    controller.show(QUrl::fromLocalFile(scratch->path() + QStringLiteral("/./item.txt")));
    EXPECT_EQ(controller.window(url("item.txt")), first.data());
    EXPECT_EQ(first->size(), QSize(360, 480));
    EXPECT_EQ(first->minimumSize(), QSize(320, 360));
    ASSERT_TRUE(loaded(url("item.txt")));

    QTest::keyClick(first->propertiesView()->hiddenBox(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first; }, 10000));
    EXPECT_FALSE(controller.window(url("item.txt")));

    controller.show(url("item.txt"));
    QPointer<FilePropertiesWindow> second = controller.window(url("item.txt"));
    ASSERT_TRUE(second && second != first);
    // Every section starts open again.
    for (DisclosureSection* section : second->propertiesView()->sections())
        EXPECT_TRUE(section->isExpanded());
    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second; }, 10000));
}

// A closed window leaves the registry with its destruction: no entry stays per item ever shown.
TEST_F(FilePropertiesWindowTest, ClosedWindowsLeaveNoEntryBehind)
{
    FilePropertiesWindowController& controller = FilePropertiesWindowController::shared();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype before = controller.windowCount();
    QList<QPointer<FilePropertiesWindow>> windows;
    for (const char* name : {"one", "two", "three"}) {
        TestSupport::writeFile(path(name));
        controller.show(url(name));
        windows << controller.window(url(name));
        ASSERT_TRUE(windows.last());
    }
    EXPECT_EQ(controller.windowCount(), before + 3);
    for (FilePropertiesWindow* window : windows)
        window->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::ranges::none_of(windows, [](const auto& w) { return bool(w); }); },
        10000));
    EXPECT_EQ(controller.windowCount(), before);
}

TEST_F(FilePropertiesWindowTest, EditsReachTheDiskAndLinksCannotBeEdited)
{
    FilePropertiesWindowController::shared().show(url("item.txt"));
    FilePropertiesWindow* window = loaded(url("item.txt"));
    ASSERT_TRUE(window);
    FilePropertiesView* view = window->propertiesView();
    QCheckBox* othersWrite = view->permissionBox(PermissionWho::others, PermissionBit::write);
    ASSERT_TRUE(othersWrite->isEnabled());
    EXPECT_FALSE(othersWrite->isChecked());
    othersWrite->click();
    EXPECT_TRUE(othersWrite->isChecked());
    struct stat info {};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ::stat(QFile::encodeName(path("item.txt")).constData(), &info) == 0
                   && (info.st_mode & 0777) == 0646;
        },
        10000));
    bool sizeShown = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        sizeShown |= label->text() == FilePropertiesView::sizeString(5);
    EXPECT_TRUE(sizeShown);
    window->close();

    ASSERT_TRUE(QFile::link(path("item.txt"), path("link")));
    FilePropertiesWindowController::shared().show(url("link"));
    FilePropertiesWindow* linkWindow = loaded(url("link"));
    ASSERT_TRUE(linkWindow);
    FilePropertiesView* linkView = linkWindow->propertiesView();
    EXPECT_FALSE(linkView->permissionBox(PermissionWho::owner, PermissionBit::read)->isEnabled());
    EXPECT_FALSE(linkView->lockedBox()->isEnabled());
    EXPECT_TRUE(linkView->commentField()->isReadOnly());
    linkWindow->close();
}

TEST(FilePropertiesViewTest, ShowsWhatItIsGivenAsPlainText)
{
    auto scratch = TestSupport::makeScratchDir();
    UserDefaults defaults(scratch->filePath("defaults.json"));
    FilePropertiesView view(true, defaults);
    FileAttributes attributes;
    attributes.url = QUrl::fromLocalFile(QStringLiteral("/data/<i>report</i>.txt"));
    attributes.isDirectory = true;
    attributes.posix = POSIXPermissions::from(04755);
    attributes.tagNames = {QStringLiteral("<b>Work</b>"), QStringLiteral("Red")};
    attributes.tagColorIndices = {0};
    attributes.finderComment = QStringLiteral("<a href='x'>link</a>");
    view.setAttributes(attributes);

    QStringList texts;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        if (label->isVisibleTo(&view))
            texts << label->text();
    }
    for (WrappedTextView* value : view.findChildren<WrappedTextView*>()) {
        if (value->isVisibleTo(&view))
            texts << value->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("rwxr-xr-x   4755")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>Work</b>")));
    EXPECT_EQ(view.commentField()->text(), QStringLiteral("<a href='x'>link</a>"));
    // A folder has no size; no content creation date leaves out the fourth section.
    EXPECT_FALSE(texts.contains(L10n::text("file_properties.size")));
    int shownSections = 0;
    for (DisclosureSection* section : view.sections())
        shownSections += section->isVisibleTo(&view) ? 1 : 0;
    EXPECT_EQ(shownSections, 4);

    // Without a handler nothing can be edited.
    EXPECT_FALSE(view.hiddenBox()->isEnabled());
    QList<FileAttributeToggle> toggles;
    view.setToggleHandler([&toggles](const FileAttributeToggle& toggle) { toggles << toggle; });
    view.permissionBox(PermissionWho::group, PermissionBit::write)->click();
    view.tagsField()->setText(QStringLiteral("Red, Blue, Red,  "));
    QTest::keyClick(view.tagsField(), Qt::Key_Return);
    view.commentField()->setText(QStringLiteral("new"));
    QTest::keyClick(view.commentField(), Qt::Key_Return);
    ASSERT_EQ(toggles.size(), 3);
    EXPECT_EQ(toggles[0],
              FileAttributeToggle::permission(PermissionWho::group, PermissionBit::write, true));
    EXPECT_EQ(toggles[1],
              FileAttributeToggle::tags({QStringLiteral("Red"), QStringLiteral("Blue")}));
    EXPECT_EQ(toggles[2], FileAttributeToggle::comment(QStringLiteral("new")));
    // The box shows the given attributes until new ones arrive.
    EXPECT_FALSE(view.permissionBox(PermissionWho::group, PermissionBit::write)->isChecked());
}
