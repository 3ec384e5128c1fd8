#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Features/FileChooser/Views/FileListChooser.h"
#include "Features/FileChooser/Views/PortalFileChooser.h"
#include "Support/ByteNames.h"
#include "Support/FileChooserDriver.h"
#include "Support/StandInFileChooserPortal.h"
#include "Support/TestSupport.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace {

using Pick = FileChooserRequest::Pick;
using Contents = FileChooserRequest::Contents;

// The portal's URI of a path in the scratch folder: its bytes percent-encoded.
QString uriOf(const QByteArray& path)
{
    // For example, bild\xE9.png ends as bild%E9.png, so the byte survives inside a plain ASCII
    // URI.
    return FileNameBytes::externalUrl(ByteNames::text(path)).toString(QUrl::FullyEncoded);
}

} // namespace

// The test's own bus has no portal until the test puts its stand-in there: the machine's is
// never asked.
TEST(PortalFileChooser, IsChosenOnlyWhereAPortalAnswers)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    EXPECT_TRUE(dynamic_cast<FileListChooser*>(FileChooser::forBus(bus).get()));
    StandInFileChooserPortal portal;
    ASSERT_TRUE(portal.registered());
    EXPECT_TRUE(dynamic_cast<PortalFileChooser*>(FileChooser::forBus(bus).get()));
}

TEST(PortalFileChooser, AsksThePortalAndReadsTheBytesOfItsAnswer)
{
    // Only the folder's path is used. None of the files named below is created, so the chooser
    // must return the portal's answer without needing them on disk.
    const auto dir = TestSupport::makeScratchDir();
    const QByteArray root = ByteNames::bytes(dir->path());
    // `request` and `answer` go in; `method`, `options` and `chosen` are what must come out.
    // `chosen` holds raw bytes, so a lossy decoding would show.
    struct Case {
        const char* label;
        FileChooserRequest request;
        StandInFileChooserPortal::Answer answer;
        QString method;
        QVariantMap options;
        QList<QByteArray> chosen;
    };
    FileChooserRequest picture;
    picture.contents = Contents::images;
    picture.prompt = QStringLiteral("Choose Picture");
    FileChooserRequest bundle;
    bundle.contents = Contents::themeBundles;
    FileChooserRequest exported;
    exported.pick = Pick::newFile;
    exported.contents = Contents::themeBundles;
    exported.suggestedName = QStringLiteral("Ocean.tptheme");
    exported.startFolder = QUrl::fromLocalFile(ByteNames::text(root + "/Ordner\xE9"));
    FileChooserRequest folder;
    folder.pick = Pick::folder;
    folder.title = QStringLiteral("New Tabs");
    const QString imagesName = L10n::text("file_chooser.filter.images");
    const QString bundlesName = L10n::text("file_chooser.filter.theme_bundles");
    // The expected filters are written as flat text, name first. In the portal's format a 1 marks
    // a MIME type and a 0 a glob pattern, so pictures go by type and bundles by extension.
    const QString images = imagesName + QStringLiteral(": 1 image/*");
    const QString bundles = bundlesName + QStringLiteral(": 0 *.tptheme");
    // The portal takes current_folder as bytes ending in a zero, which is added through
    // QByteArray(1, '\0') because a "\0" literal would convert to an empty array. The cancelled
    // case answers 1 with no URIs and must give an empty list; its empty options leave only the
    // method, title and token to check.
    const Case cases[] = {
        {"a picture",
         picture,
         {0, {uriOf(root + "/bild\xE9.png")}},
         QStringLiteral("OpenFile"),
         {{"accept_label", "Choose Picture"},
          {"modal", true},
          {"multiple", false},
          {"directory", false},
          {"filters", images},
          {"current_filter", imagesName}},
         {root + "/bild\xE9.png"}},
        {"a theme bundle",
         bundle,
         {0, {uriOf(root + "/th\xE9me.tptheme")}},
         QStringLiteral("OpenFile"),
         {{"modal", true},
          {"multiple", false},
          {"directory", false},
          {"filters", bundles},
          {"current_filter", bundlesName}},
         {root + "/th\xE9me.tptheme"}},
        {"an export's destination",
         exported,
         {0, {uriOf(root + "/Ordner\xE9/Ocean.tptheme")}},
         QStringLiteral("SaveFile"),
         {{"modal", true},
          {"current_name", "Ocean.tptheme"},
          {"current_folder", QByteArray(root + "/Ordner\xE9" + QByteArray(1, '\0'))},
          {"filters", bundles},
          {"current_filter", bundlesName}},
         {root + "/Ordner\xE9/Ocean.tptheme"}},
        {"a folder",
         folder,
         {0, {uriOf(root + "/Ordner\xE9")}},
         QStringLiteral("OpenFile"),
         {{"modal", true}, {"multiple", false}, {"directory", true}},
         {root + "/Ordner\xE9"}},
        {"a cancelled choice", picture, {1, {}}, QStringLiteral("OpenFile"), {}, {}},
    };
    StandInFileChooserPortal portal;
    ASSERT_TRUE(portal.registered());
    PortalFileChooser chooser(QDBusConnection::sessionBus());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        portal.setAnswer(c.answer);
        const QList<QUrl> chosen = chooser.choose(nullptr, c.request);
        QList<QByteArray> paths;
        for (const QUrl& url : chosen)
            paths << ByteNames::bytes(FileNameBytes::localPath(url));
        EXPECT_EQ(paths, c.chosen);
        // Fatal, because last() on an empty list is not allowed.
        ASSERT_FALSE(portal.calls().isEmpty());
        const StandInFileChooserPortal::Call call = portal.calls().last();
        EXPECT_EQ(call.method, c.method);
        EXPECT_EQ(call.title, c.request.title);
        EXPECT_FALSE(call.options.value("handle_token").toString().isEmpty());
        // Compares just the options the case lists, so extra ones pass. A listed option that was
        // not sent reads as an invalid QVariant and fails.
        for (auto option = c.options.cbegin(); option != c.options.cend(); ++option)
            EXPECT_EQ(call.options.value(option.key()), option.value())
                << option.key().toStdString() << ": "
                << call.options.value(option.key()).toString().toStdString();
    }
    // One portal call for each case, so no request was repeated or answered elsewhere.
    EXPECT_EQ(portal.calls().size(), qsizetype(std::size(cases)));
}

// What the portal cannot ask for, or does not take, goes to the app's own chooser.
TEST(PortalFileChooser, FilesAndFoldersTogetherOrAFailingPortalGoToTheOwnChooser)
{
    StandInFileChooserPortal portal;
    ASSERT_TRUE(portal.registered());
    PortalFileChooser chooser(QDBusConnection::sessionBus());
    FileChooserRequest both;
    both.pick = Pick::fileOrFolder;
    both.several = true;
    FileChooserRequest picture;
    picture.contents = Contents::images;
    // `both` is never sent to the portal, while `picture` is sent and refused; each must end in
    // the app's own dialog.
    for (const FileChooserRequest& request : {both, picture}) {
        portal.setAnswer({0, {}, true});
        // Set up before choose, which returns only after the dialog has been dismissed. A new
        // driver in each round keeps ran() from reporting the previous one.
        FileChooserDriver own([](FileChooserDialog& dialog) { dialog.reject(); });
        EXPECT_TRUE(chooser.choose(nullptr, request).isEmpty());
        EXPECT_TRUE(own.ran());
    }
    // Only the picture was asked of the portal.
    EXPECT_EQ(portal.calls().size(), 1);
}
