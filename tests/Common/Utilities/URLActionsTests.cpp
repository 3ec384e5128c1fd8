#include "Common/Utilities/LaunchArguments.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/URLActionConfirmation.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

QUrl file(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

class URLActionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        m_root = m_scratch->path();
        QDir().mkpath(m_root + "/Folder One");
        QDir().mkpath(m_root + "/Ünïcode");
        TestSupport::writeFile(m_root + "/notes.txt", "x");
        handler().takePendingActions();
        handler().takePendingTrustedNavigations();
        NotificationCenter::defaultCenter().addObserver(NotificationName::tessaplumeHandleURLAction,
                                                        &m_context,
                                                        [this](const Notification&) { ++m_posts; });
    }
    static URLActionHandler& handler() { return URLActionHandler::shared(); }
    QString encoded(const QString& path) const
    {
        return QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_root;
    QObject m_context;
    int m_posts = 0;
};

} // namespace

TEST(URLActionParseTest, ReadsTheRawText)
{
    struct Case {
        QString url;
        std::optional<URLAction> expected;
    };
    const Case cases[] = {
        {"tessaplume://open?paths=/a&paths=/b%20c",
         URLAction{URLAction::Kind::open, {file("/a"), file("/b c")}}},
        {"tessaplume://open/ignored/path?x=1&paths=/a",
         URLAction{URLAction::Kind::open, {file("/a")}}},
        {"tessaplume://bookmark/add?paths=/a+b",
         URLAction{URLAction::Kind::addBookmark, {file("/a+b")}}},
        {"tessaplume://bookmark/add?paths=/%C3%BC",
         URLAction{URLAction::Kind::addBookmark, {file(QString::fromUtf8("/ü"))}}},
        {"tessaplume://open?paths&paths=&paths=/k",
         URLAction{URLAction::Kind::open, {file("/k")}}},
        {"Tessaplume://open?paths=/a", std::nullopt},
        {"tessaplume://OPEN?paths=/a", std::nullopt},
        {"tessaplume://bookmark?paths=/a", std::nullopt},
        {"tessaplume://bookmark/add/?paths=/a", std::nullopt},
        {"tessaplume://open", std::nullopt},
        {"tessaplume://open?path=/a", std::nullopt},
        {"tessaplume:open?paths=/a", std::nullopt},
        {"tessaplume://open?paths=relative/a", std::nullopt},
        {"tessaplume://open?paths=/bad%zz", std::nullopt},
        {"tessaplume://open?paths=/bad%FF&paths=/a",
         URLAction{URLAction::Kind::open,
                   {QUrl::fromLocalFile(FileNameBytes::toText("/bad\xFF")), file("/a")}}},
        {"tessaplume://open?paths=///tmp/x&paths=//a&paths=%2F%2F",
         URLAction{URLAction::Kind::open, {file("/tmp/x"), file("/a"), file("/")}}},
        {"tessaplume://open?paths=/a%00/b&paths=/c",
         URLAction{URLAction::Kind::open, {file("/c")}}},
        {"tessaplume://bookmark/add?paths=/bad%FF%00", std::nullopt},
        {QStringLiteral("tessaplume://open?paths=/a") + QChar(0) + QStringLiteral("b"), std::nullopt},
        {"file:///a", std::nullopt},
        {"no scheme", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(URLActionHandler::parse(c.url), c.expected) << c.url.toStdString();
}

TEST_F(URLActionHandlerTest, KeepsOnlyExistingTargetsInOrder)
{
    const QString folder = encoded(m_root + "/Folder One");
    const QString unicode = encoded(m_root + "/Ünïcode");
    const QString note = encoded(m_root + "/notes.txt");
    const QString missing = encoded(m_root + "/missing");

    handler().handle("tessaplume://open?paths=" + missing);
    EXPECT_TRUE(handler().pendingActions().isEmpty());
    EXPECT_EQ(m_posts, 0);

    handler().handle("tessaplume://bookmark/add?paths=" + note + "&paths=" + missing
                     + "&paths=" + unicode);
    // A file to open is kept too: the app opens it in its application.
    handler().handle("tessaplume://open?paths=" + note + "&paths=" + missing + "&paths=" + folder);
    ASSERT_EQ(handler().pendingActions().size(), 2);
    EXPECT_EQ(handler().pendingActions()[0],
              (URLAction{URLAction::Kind::addBookmark,
                         {file(m_root + "/notes.txt"), file(m_root + "/Ünïcode")}}));
    EXPECT_EQ(handler().pendingActions()[1],
              (URLAction{URLAction::Kind::open,
                         {file(m_root + "/notes.txt"), file(m_root + "/Folder One")}}));
    EXPECT_EQ(m_posts, 2);
    EXPECT_EQ(handler().takePendingActions().size(), 2);
    EXPECT_TRUE(handler().pendingActions().isEmpty());
}

TEST_F(URLActionHandlerTest, TrustedNavigationsNeedAnExistingFolder)
{
    handler().openFolder(file(m_root + "/notes.txt"));
    handler().openFolder(QUrl("https://example.com/"));
    handler().navigateTrusted(file(m_root + "/gone"), true);
    EXPECT_EQ(m_posts, 0);
    handler().openFolder(file(m_root + "/Folder One"));
    handler().navigateTrusted(file(m_root + "/Ünïcode"), true);
    EXPECT_EQ(handler().takePendingTrustedNavigations(),
              (QList<TrustedNavigation>{{file(m_root + "/Folder One"), false},
                                        {file(m_root + "/Ünïcode"), true}}));
    EXPECT_EQ(m_posts, 2);
}

TEST(URLActionConfirmationTest, OffersTheFirstAndDropsTheRestWhenClosed)
{
    URLActionConfirmation confirmation;
    QSignalSpy changed(&confirmation, &URLActionConfirmation::pendingChanged);
    const URLAction first{URLAction::Kind::open, {file("/a")}};
    const URLAction second{URLAction::Kind::addBookmark, {file("/b")}};
    confirmation.append({first, second});
    EXPECT_EQ(confirmation.current(), first);
    EXPECT_EQ(confirmation.allow(), first);
    EXPECT_EQ(confirmation.current(), second);
    confirmation.dismissed();
    EXPECT_FALSE(confirmation.current());
    EXPECT_FALSE(confirmation.allow());
    confirmation.append({second});
    confirmation.cancel();
    EXPECT_TRUE(confirmation.pending().isEmpty());
    EXPECT_EQ(changed.count(), 5);
}

TEST(URLActionConfirmationTest, DescribesNamesAndActions)
{
    const QList<QUrl> five{file("/x/a"), file("/x/b/"), file("/c"), file("/d"), file("/e")};
    const QString more = L10n::format("url_action.confirm.more %lld", {"2"});
    EXPECT_EQ(URLActionConfirmation::describeNames(five), "a, b, c" + more);
    EXPECT_EQ(URLActionConfirmation::describeNames(five.mid(0, 3)), "a, b, c");
    EXPECT_EQ(URLActionConfirmation::describeNames({file("/")}), "/");
    EXPECT_EQ(URLActionConfirmation::describeURLAction({URLAction::Kind::open, {file("/a")}}),
              L10n::format("url_action.confirm.open_message %@", {"a"}));
    EXPECT_EQ(
        URLActionConfirmation::describeURLAction({URLAction::Kind::addBookmark, {file("/a")}}),
        L10n::format("url_action.confirm.bookmark_message %@", {"a"}));
}

// Launch arguments keep the caller's bytes: a folder whose name is not UTF-8, one named like a Qt
// option, a relative file URL; what names no folder is refused, not dropped.
TEST_F(URLActionHandlerTest, LaunchArgumentsKeepTheirBytesAndRefuseWhatCannotOpen)
{
    const QByteArray root = FileNameBytes::fromText(m_root);
    ASSERT_EQ(::mkdir(root + "/caf\xE9", 0700), 0);
    ASSERT_EQ(::mkdir(root + "/-reverse", 0700), 0);
    ASSERT_EQ(::mkdir(root + "/notes", 0700), 0);
    QByteArray args[] = {"tessaplume", "caf\xE9", "-reverse", "-style", "fusion", "file:notes",
                         "--", "-missing", "file://" + root + "/caf%E9"};
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    const LaunchArguments::CommandLine line = LaunchArguments::parted(int(argv.size()), argv.data(), root);
    EXPECT_EQ(line.qtArguments, (std::vector<char*>{argv[0], argv[3], argv[4]}));
    const QString latin1 = FileNameBytes::toText(root + "/caf\xE9");
    const QStringList absolute = LaunchArguments::absolutised(line.arguments, m_root);
    EXPECT_EQ(absolute, (QStringList{latin1, m_root + "/-reverse", m_root + "/notes",
                                     m_root + "/-missing", latin1}));
    EXPECT_EQ(LaunchArguments::absolutised({"../x/./y", "tessaplume://open?paths=/a"}, m_root),
              (QStringList{QDir::cleanPath(m_root + "/../x/y"), "tessaplume://open?paths=/a"}));

    const QStringList refused = LaunchArguments::route(
        absolute + QStringList{"relative", m_root + "/notes.txt",
                               "tessaplume://open?paths=" + encoded(m_root + "/Folder One")},
        handler());
    EXPECT_EQ(handler().takePendingTrustedNavigations(),
              (QList<TrustedNavigation>{{QUrl::fromLocalFile(latin1), false},
                                        {file(m_root + "/-reverse"), false},
                                        {file(m_root + "/notes"), false},
                                        {QUrl::fromLocalFile(latin1), false}}));
    EXPECT_EQ(refused, (QStringList{m_root + "/-missing", "relative", m_root + "/notes.txt"}));
    EXPECT_EQ(handler().takePendingActions(),
              (QList<URLAction>{{URLAction::Kind::open, {file(m_root + "/Folder One")}}}));
    ByteNames::removeTree(root);
}
