#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/FilePropertiesView.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/Preview/ViewModels/AudioPreviewController.h"
#include "Features/Preview/ViewModels/PreviewDecode.h"
#include "Features/Preview/Views/AudioPreviewView.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/Preview/Views/QuickLookThumbnailView.h"
#include "Features/Preview/Views/TextPreviewView.h"
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/Views/QuickLookItemView.h"
#include "Features/QuickLook/Views/QuickLookPanelWindow.h"
#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Infrastructure/Platform/UserIdentity.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/GlibThumbnailVerdict.h"
#include "Support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray utf16LittleEndianWithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray le32(quint32 value)
{
    const char bytes[] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return QByteArray(bytes, 4);
}
QByteArray le16(quint16 value)
{
    const char bytes[] = {char(value), char(value >> 8)};
    return QByteArray(bytes, 2);
}
// A RIFF INFO entry: its text ends in a zero and is padded to an even length.
QByteArray infoEntry(const char* id, const QByteArray& text)
{
    QByteArray value = text + '\0';
    if (value.size() % 2)
        value += '\0';
    return id + le32(text.size() + 1) + value;
}

// Two seconds of silence (8 kHz mono, 8 bits) tagged with a title, an artist and an album.
QByteArray taggedWave()
{
    const QByteArray samples(16000, char(0x80));
    const QByteArray info = "INFO" + infoEntry("INAM", "Quiet Song") + infoEntry("IART", "Nobody")
                            + infoEntry("IPRD", "Silences");
    const QByteArray body = "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000)
                            + le16(1) + le16(8) + "data" + le32(samples.size()) + samples + "LIST"
                            + le32(info.size()) + info;
    return "RIFF" + le32(body.size()) + body;
}

// The real window over a folder of every kind of item, special files included, with the inspector
// shown and the preview panel installed as the app installs it.
class MainWindowPreviewTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        defaults->set(QStringLiteral("showRightSidebar"), true);
        ASSERT_TRUE(QDir().mkpath(dir->filePath("listing")));
        QImage photo(60, 40, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        ASSERT_TRUE(photo.save(path("photo.jpg"), "JPEG"));
        TestSupport::writeFile(path("notes.txt"), utf16LittleEndianWithMark("Grüße, 世界\nline 2"));
        TestSupport::writeFile(path("Folder/a.bin"), QByteArray(10, 'a'));
        TestSupport::writeFile(path("Folder/b.bin"), QByteArray(20, 'b'));
        {
            QPdfWriter pdf(path("page.pdf"));
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("page one"));
        }
        TestSupport::writeFile(path("tone.wav"), taggedWave());
        TestSupport::writeFile(path("bundle.zip"),
                               QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        for (const char* name : {"one.fifo", "two.fifo"})
            ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
        // A link with a picture's name reaches the decoders themselves.
        ASSERT_TRUE(QFile::link(path("two.fifo"), path("two.png")));
        QuickLookController::shared().setPanel(&panel);
        FilePropertiesWindowController::shared().setDefaults(defaults.get());

        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("listing")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return model()->displayItems().size() == 9; }, 20000));
    }
    void TearDown() override
    {
        QuickLookController::shared().setPanel(nullptr);
        FilePropertiesWindowController::shared().setDefaults(nullptr);
        // A reader that did wait on a FIFO gets its end of file, so a failing run still ends.
        for (const char* name : {"one.fifo", "two.fifo"}) {
            const int fd = ::open(QFile::encodeName(path(name)).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QString path(const char* name) const
    {
        return dir->filePath(QStringLiteral("listing/") + QLatin1String(name));
    }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }
    FileListViewModel* model() const
    {
        return qobject_cast<FileListViewModel*>(window->coordinator().activeTab()->viewModel());
    }
    RightSidebarInfoTab* info() const { return window->rightSidebarView()->infoTab(); }
    bool inspectorShows(const char* name) const
    {
        return info()->shownPage() == QStringLiteral("single")
               && info()->shownName() == QLatin1String(name);
    }
    // Selects `name` and chooses Quick Look in the real menu bar.
    void quickLook(const char* name)
    {
        model()->setSelectedItemIDs({url(name)});
        QAction* command = nullptr;
        for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
            if (action->text().remove(u'&') == L10n::text("filelist.menu.quick_look"))
                command = action;
        }
        ASSERT_TRUE(command);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
    }
    template <typename View> View* panelPreview() const
    {
        auto* found = panel.findChild<View*>();
        return found && found->isVisibleTo(&panel) ? found : nullptr;
    }

    // A view of the media library, which this executable does not link: found by class name.
    QWidget* panelPreviewNamed(const char* className) const
    {
        const QList<QWidget*> widgets = panel.findChildren<QWidget*>();
        const auto found = std::ranges::find_if(widgets, [&](QWidget* widget) {
            return widget->inherits(className) && widget->isVisibleTo(&panel);
        });
        return found == widgets.end() ? nullptr : *found;
    }

    QuickLookPanelWindow panel;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// Opening a FIFO for reading waits for a writer. Selected with the inspector open, FIFOs show
// their icon, a link to one named like a picture is refused by the decoder, and the previews that
// follow still come: no preview thread was left waiting, and nothing is left for quitting to wait
// on.
TEST_F(MainWindowPreviewTest, FIFOsNeverHoldThePreviewsOrTheQuit)
{
    model()->setSelectedItemIDs({url("one.fifo")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspectorShows("one.fifo"); }, 20000));
    EXPECT_FALSE(info()->preview());

    model()->setSelectedItemIDs({url("two.png")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspectorShows("two.png"); }, 20000));
    ASSERT_TRUE(info()->preview());
    auto* refused = qobject_cast<QuickLookThumbnailView*>(info()->preview()->child());
    ASSERT_TRUE(refused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused->hasFailed(); }, 20000));

    model()->setSelectedItemIDs({url("photo.jpg")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspectorShows("photo.jpg"); }, 20000));
    auto* photo = qobject_cast<ImagePreviewView*>(info()->preview()->child());
    ASSERT_TRUE(photo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo->isLoaded(); }, 20000));

    window.reset();
    EXPECT_TRUE(PreviewDecode::waitForDone(20000));
}

// The panel shows what the inspector shows, with the same previews: UTF-16 text as text, PDF
// pages, audio controls, a folder's icon and item count, a FIFO's icon without reading it.
TEST_F(MainWindowPreviewTest, QuickLookUsesTheInspectorsPreviews)
{
    window->setGeometry(QRect(QPoint(60, 40), window->screen()->availableSize() * 0.9));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NO_FATAL_FAILURE(quickLook("notes.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 20000));
    // It opens over the window it was asked from, on the screen, not where the window manager
    // likes (the small test screen's edge may shift it a little).
    EXPECT_TRUE(window->screen()->availableGeometry().contains(panel.frameGeometry()));
    EXPECT_LE((panel.frameGeometry().center() - window->frameGeometry().center()).manhattanLength(),
              64);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* text = panelPreview<TextPreviewView>();
            return text && text->preview().has_value();
        },
        20000));
    EXPECT_EQ(panelPreview<TextPreviewView>()->shownText(), QStringLiteral("Grüße, 世界\nline 2"));
    EXPECT_GT(panelPreview<TextPreviewView>()->height(), 200);

    // Escape closes it from the text view, which takes the focus.
    QTest::keyClick(panelPreview<TextPreviewView>(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    ASSERT_NO_FATAL_FAILURE(quickLook("page.pdf"));
    // The first PDF preview loads the media library; the document's pages then show.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panelPreviewNamed("PDFPreviewView") && panelPreviewNamed("QPdfView"); },
        20000));

    ASSERT_NO_FATAL_FAILURE(quickLook("tone.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelPreview<AudioPreviewView>(); }, 20000));

    ASSERT_NO_FATAL_FAILURE(quickLook("Folder"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel.itemView() && panel.itemView()->item().has_value(); }, 20000));
    EXPECT_FALSE(panel.itemView()->preview());
    EXPECT_TRUE(panel.itemView()->caption().endsWith(QStringLiteral("2 items")))
        << panel.itemView()->caption().toStdString();

    ASSERT_NO_FATAL_FAILURE(quickLook("one.fifo"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel.itemView() && panel.itemView()->item().has_value(); }, 20000));
    EXPECT_FALSE(panel.itemView()->preview());
}

// Decoding waits off the main thread: with the decoders held by the test, the panel is up, the
// main thread answers a timer, and the picture arrives once they are let go.
TEST_F(MainWindowPreviewTest, QuickLookDecodesOffTheMainThread)
{
    const auto gate = std::make_shared<QSemaphore>();
    const auto held = std::make_shared<QSemaphore>();
    for (int slot = 0; slot < PreviewDecode::kConcurrentDecodes; ++slot)
        PreviewDecode::run(PreviewDecode::makeWanted(), [gate, held] {
            held->release();
            gate->acquire();
            return std::optional<QImage>();
        });
    auto letGo = qScopeGuard([gate] { gate->release(PreviewDecode::kConcurrentDecodes); });
    ASSERT_TRUE(held->tryAcquire(PreviewDecode::kConcurrentDecodes, 20000));

    ASSERT_NO_FATAL_FAILURE(quickLook("photo.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelPreview<ImagePreviewView>(); }, 20000));
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
    EXPECT_FALSE(panelPreview<ImagePreviewView>()->isLoaded());

    letGo.dismiss();
    gate->release(PreviewDecode::kConcurrentDecodes);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* picture = panelPreview<ImagePreviewView>();
            return picture && picture->isLoaded();
        },
        20000));
    EXPECT_TRUE(PreviewDecode::waitForDone(20000));
}

namespace {

// Get Info from the real menu bar for one selected item; its window once the attributes came.
FilePropertiesWindow* getInfo(MainWindow& window, FileListViewModel& model, const QUrl& url)
{
    model.setSelectedItemIDs({url});
    for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
        if (action->text().remove(u'&') == L10n::text("filelist.menu.properties"))
            action->trigger();
    }
    FilePropertiesWindow* shown = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            shown = FilePropertiesWindowController::shared().window(url);
            return shown && shown->loader()->attributes();
        },
        20000);
    return loaded ? shown : nullptr;
}

} // namespace

// The inspector's properties tell an image's pixel size, an audio file's tags and length, and a
// folder's item count and total size; Get Info tells where a link points.
TEST_F(MainWindowPreviewTest, PropertiesTellWhatTheContentIs)
{
    FilePropertiesView* properties = info()->propertiesView();
    const auto row = [&](const char* key) { return properties->rowText(key); };
    const auto shows = [&](const char* name) {
        return inspectorShows(name) && properties->attributes()
               && properties->attributes()->url == url(name);
    };
    model()->setSelectedItemIDs({url("photo.jpg")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("photo.jpg"); }, 20000));
    EXPECT_EQ(row("file_properties.dimensions"), QStringLiteral("60 × 40 pixels"));

    model()->setSelectedItemIDs({url("tone.wav")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("tone.wav"); }, 20000));
    EXPECT_EQ(row("file_properties.audio.title"), QStringLiteral("Quiet Song"));
    EXPECT_EQ(row("file_properties.audio.artist"), QStringLiteral("Nobody"));
    EXPECT_EQ(row("file_properties.audio.album"), QStringLiteral("Silences"));
    EXPECT_EQ(row("file_properties.audio.duration"), QStringLiteral("0:02"));
    EXPECT_EQ(row("file_properties.dimensions"), QString());

    model()->setSelectedItemIDs({url("Folder")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("Folder"); }, 20000));
    EXPECT_EQ(row("file_properties.items"), QStringLiteral("2 items"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return row("file_properties.size") == FilePropertiesView::sizeString(30); }, 20000))
        << row("file_properties.size").toStdString();

    FilePropertiesWindow* link = getInfo(*window, *model(), url("two.png"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->propertiesView()->rowText("file_properties.link_target"), path("two.fifo"));
    link->close();
}

// What the kernel would refuse is disabled before the click, and says why: another user's item
// in another user's folder offers no permission, lock, hidden or tag edit.
TEST_F(MainWindowPreviewTest, EditsThisUserCannotMakeAreDisabledWithTheReason)
{
    UserIdentity stranger;
    stranger.user = 4242;
    stranger.group = 4242;
    UserIdentity::setOverride(stranger);
    const auto restore = qScopeGuard([] { UserIdentity::setOverride(std::nullopt); });
    ::chmod(QFile::encodeName(dir->filePath("listing")).constData(), 0755);
    ::chmod(QFile::encodeName(path("photo.jpg")).constData(), 0644);

    FilePropertiesWindow* shown = getInfo(*window, *model(), url("photo.jpg"));
    ASSERT_TRUE(shown);
    FilePropertiesView* properties = shown->propertiesView();
    for (PermissionWho who : {PermissionWho::owner, PermissionWho::group, PermissionWho::others}) {
        QCheckBox* box = properties->permissionBox(who, PermissionBit::write);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->toolTip(), L10n::text("file_properties.blocked.not_owner"));
    }
    EXPECT_FALSE(properties->lockedBox()->isEnabled());
    EXPECT_TRUE(properties->permissionsNote()->isVisibleTo(shown));
    EXPECT_TRUE(properties->permissionsNote()->text().contains(
        L10n::text("file_properties.blocked.not_owner")));
    EXPECT_FALSE(properties->hiddenBox()->isEnabled());
    EXPECT_EQ(properties->hiddenBox()->toolTip(),
              L10n::text("file_properties.blocked.folder_not_writable"));
    EXPECT_TRUE(properties->commentField()->isReadOnly());
    EXPECT_FALSE(properties->tagsField()->isVisibleTo(shown));
    shown->close();
}

// Only what means something on Linux: no hide-extension flag, no "added" date made of the
// status-change time, and Locked disabled, saying why, for an owner without the privilege.
TEST_F(MainWindowPreviewTest, PropertiesOfferOnlyWhatLinuxKeeps)
{
    UserIdentity owner = UserIdentity::current();
    owner.actsAsOwner = false;
    owner.setsImmutable = false;
    UserIdentity::setOverride(owner);
    const auto restore = qScopeGuard([] { UserIdentity::setOverride(std::nullopt); });

    FilePropertiesWindow* shown = getInfo(*window, *model(), url("notes.txt"));
    ASSERT_TRUE(shown);
    FilePropertiesView* properties = shown->propertiesView();
    EXPECT_FALSE(properties->hideExtensionBox()->isVisibleTo(shown));
    for (QLabel* label : properties->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("Status changed"));
    EXPECT_FALSE(properties->lockedBox()->isEnabled());
    EXPECT_EQ(properties->lockedBox()->toolTip(),
              L10n::text("file_properties.blocked.lock_privilege"));
    EXPECT_TRUE(properties->permissionBox(PermissionWho::owner, PermissionBit::write)->isEnabled());
    shown->close();
}

// A document none of our readers can picture gets the thumbnail the desktop's thumbnailer makes
// (installed for this user, as a desktop installs one), in the inspector and the preview panel;
// the desktop's other programs take the one it keeps in the shared cache.
TEST_F(MainWindowPreviewTest, DocumentsShowTheDesktopsThumbnail)
{
    const QString entries =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/thumbnailers";
    const QString entry = entries + QStringLiteral("/tessaplume-window-test.thumbnailer");
    const auto removeEntry = qScopeGuard([entry] { QFile::remove(entry); });
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(dir->filePath("made.png")));
    const QString script = dir->filePath("thumbnail.sh");
    TestSupport::writeFile(script, "#!/bin/sh\ncp '" + QFile::encodeName(dir->filePath("made.png"))
                                       + "' \"$2\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TestSupport::writeFile(entry, "[Thumbnailer Entry]\nExec=" + QFile::encodeName(script)
                                      + " %i %o\nMimeType=application/zip;\n");

    model()->setSelectedItemIDs({url("bundle.zip")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspectorShows("bundle.zip"); }, 20000));
    auto* thumbnail = qobject_cast<QuickLookThumbnailView*>(info()->preview()->child());
    ASSERT_TRUE(thumbnail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnail->isLoaded(); }, 20000));
    EXPECT_EQ(glibThumbnailVerdict(QFile::encodeName(path("bundle.zip"))).toStdString(), "TRUE");

    ASSERT_NO_FATAL_FAILURE(quickLook("bundle.zip"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* shown = panelPreview<QuickLookThumbnailView>();
            return shown && shown->isLoaded();
        },
        20000));
}

// A sound and a movie play whatever their names: the player reads each file by its bytes. (The
// player finds a file's type by its content; a sound named as a movie stands in for one.)
TEST_F(MainWindowPreviewTest, SoundsAndMoviesPlayWhateverTheirNames)
{
    const QByteArray folder = ByteNames::bytes(dir->filePath("names"));
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const auto cleanUp = qScopeGuard([&] { ByteNames::removeTree(folder); });
    const QString sizeText = AudioPreviewController::timeString(2.0);
    for (const ByteNames::Name& name : ByteNames::table()) {
        for (const char* extension : {".wav", ".avi"})
            ASSERT_TRUE(
                ByteNames::writeRaw(folder + '/' + name.bytes.left(240) + extension, taggedWave()));
    }
    window->coordinator().navigate(QUrl::fromLocalFile(ByteNames::text(folder)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model()->displayItems().size() == 2 * ByteNames::table().size(); }, 20000));
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray sound = folder + '/' + name.bytes.left(240) + ".wav";
        const QByteArray movie = folder + '/' + name.bytes.left(240) + ".avi";
        for (const QByteArray& file : {sound, movie}) {
            const QUrl item = QUrl::fromLocalFile(ByteNames::text(file));
            ASSERT_TRUE(model()->item(item).has_value());
            model()->setSelectedItemIDs({item});
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return info()->preview() && info()->preview()->url() == item
                           && info()->preview()->child();
                },
                20000));
            QWidget* preview = info()->preview()->child();
            if (file == sound) {
                auto* audio = qobject_cast<AudioPreviewView*>(preview);
                ASSERT_TRUE(audio);
                EXPECT_TRUE(QTest::qWaitFor([&] { return audio->totalText() == sizeText; }, 20000))
                    << audio->totalText().toStdString();
            } else {
                ASSERT_TRUE(preview->inherits("VideoPreviewView"));
                QObject* player = nullptr;
                for (QObject* child : preview->findChildren<QObject*>())
                    if (child->inherits("QMediaPlayer"))
                        player = child;
                ASSERT_TRUE(player);
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return player->property("duration").toLongLong() == 2000; }, 20000))
                    << player->property("errorString").toString().toStdString();
            }
        }
    }
}
