/*
 * Checks the decisions of a remote tab that need no running server: path handling, panel texts,
 * row selection, the connection form, the log's height and the drag session. Most tests feed a
 * table of inputs to a function and compare the results. The selection and form tests instead
 * carry one value through several steps, so each expectation there depends on the steps before it.
 * The drag test works on a process-wide session with a clock of its own and has to give that clock
 * back at the end.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Domain/Support/FileNameBytes.h"
#include "Features/RemoteBrowser/ViewModels/RemoteConnectionForm.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/RemoteBrowser/ViewModels/RemotePanelText.h"
#include "Features/RemoteBrowser/ViewModels/RemotePathComponents.h"
#include "Features/RemoteBrowser/ViewModels/RemoteRowSelection.h"
#include "Features/RemoteBrowser/Views/RemoteActivityLogView.h"
#include "InMemoryRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;

namespace {

TEST(RemoteBrowserRules, PathJoinParentAndBreadcrumbs)
{
    struct Join {
        QString base, name, joined;
    };
    // Joining puts exactly one slash between folder and name, and an empty base counts as the
    // root: both an empty base and "/" with "x" give "/x".
    for (const Join& c : {Join{"", "x", "/x"}, Join{"/", "x", "/x"}, Join{"/a", "x", "/a/x"},
                          Join{"/a/", "x", "/a/x"}})
        EXPECT_EQ(RemoteBrowserViewModel::joinRemotePath(c.base, c.name), c.joined);
    struct Parent {
        QString path, parent;
    };
    // A trailing slash does not count as a level, so "/photos/2024/" has the parent "/photos" and
    // not "/photos/2024". A folder at the top has the root as its parent.
    for (const Parent& c : {Parent{"/home/user", "/home"}, Parent{"/a/", "/"}, Parent{"/a", "/"},
                            Parent{"/photos/2024/", "/photos"}})
        EXPECT_EQ(RemoteBrowserViewModel::parentRemotePath(c.path), c.parent);

    // Each component pairs the full path up to that point with the name to show, starting with the
    // root. Missing, doubled and trailing slashes all lead to the same three components.
    const QList<RemotePathComponent> expected{{"/", "/"}, {"/a", "a"}, {"/a/b", "b"}};
    for (const char* path : {"/a/b/", "a/b", "//a//b"})
        EXPECT_EQ(remotePathComponents(path), expected) << path;
    EXPECT_EQ(remotePathComponents(""), (QList<RemotePathComponent>{{"/", "/"}}));
    EXPECT_EQ(remotePathComponents("/bücher & co/x y").last(),
              (RemotePathComponent{"/bücher & co/x y", "x y"}));
    // A folder whose name is not UTF-8 keeps its bytes in the path and reads as the lists show it.
    const QString bytes = FileNameBytes::toText("/caf\xE9");
    EXPECT_EQ(remotePathComponents(bytes).last(), (RemotePathComponent{bytes, "caf\\xE9"}));
}

TEST(RemoteBrowserRules, HeaderSubtitleSymbolAndOppositePanel)
{
    struct Case {
        QString protocol;
        QString user;
        std::optional<QString> endpoint, bucket, region;
        QString subtitle, symbol;
    };
    // An unknown protocol is shown as SFTP, and an empty user still leaves the "@". For S3 a blank
    // endpoint counts as none and the bucket is trimmed, so "  photos\t" reads "photos"; with a
    // blank bucket as well the text falls back to "AWS".
    const Case cases[] = {
        {"sftp", "me", {}, {}, {}, "SFTP \u00B7 me@host:2222", "lock.shield"},
        {"gopher", "", {}, {}, {}, "SFTP \u00B7 @host:2222", "lock.shield"},
        {"ftps", "me", {}, {}, {}, "FTP+TLS \u00B7 me@host:2222", "lock.network"},
        {"s3", "key", "   ", "  photos\t", "eu-west-1", "Amazon S3 \u00B7 photos", "cloud"},
        {"s3", "key", {}, " ", {}, "Amazon S3 \u00B7 AWS", "cloud"},
    };
    for (const Case& c : cases) {
        RemoteConnection connection(QUuid::createUuid(), "n", c.protocol, "host", 2222, c.user,
                                    "account", {}, {}, {}, 0, QDateTime(), c.region, c.bucket,
                                    c.endpoint);
        EXPECT_EQ(RemotePanelText::headerSubtitle(connection), c.subtitle);
        EXPECT_EQ(RemotePanelText::protocolSymbol(c.protocol), c.symbol);
    }
    // The mapping is not symmetric: both the top middle and the right panel lead to the left one.
    EXPECT_EQ(RemotePanelText::oppositePanel(PanelID::topMiddle), PanelID::left);
    EXPECT_EQ(RemotePanelText::oppositePanel(PanelID::bottomMiddle), PanelID::bottomLeft);
    EXPECT_EQ(RemotePanelText::oppositePanel(PanelID::right), PanelID::left);
}

TEST(RemoteBrowserRules, RowClicksSelectRangesAndToggle)
{
    QList<RemoteFileEntry> entries;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        entries.append({QStringLiteral("/%1").arg(name), name, false, {}, {}});
    RemoteRowSelection selection;
    // The two flags are the range click and the toggle click. The anchor B stays put during range
    // clicks, so going to E selects B to E and then going to A replaces that with A and B. The
    // toggle takes A out again, yet A becomes the new anchor.
    selection = selection.click(entries, "/B", false, false);
    selection = selection.click(entries, "/E", true, false);
    EXPECT_EQ(selection.selection, (QSet<QString>{"/B", "/C", "/D", "/E"}));
    selection = selection.click(entries, "/A", true, false);
    EXPECT_EQ(selection.selection, (QSet<QString>{"/A", "/B"}));
    EXPECT_EQ(selection.anchor, "/B");
    selection = selection.click(entries, "/A", false, true);
    EXPECT_EQ(selection.selection, (QSet<QString>{"/B"}));
    EXPECT_EQ(selection.anchor, "/A");

    // No anchor and nothing selected: a shift click is a plain click; a lost anchor resets.
    EXPECT_EQ(RemoteRowSelection{}.click(entries, "/C", true, false),
              (RemoteRowSelection{{"/C"}, "/C"}));
    EXPECT_EQ((RemoteRowSelection{{"/gone"}, "/gone"}).click(entries, "/C", true, false),
              (RemoteRowSelection{{"/C"}, "/C"}));
}

TEST(RemoteBrowserRules, ConnectionFormPortsAndSaving)
{
    RemoteConnectionForm form;
    // A port that is still the protocol's default follows the change, 21 to 443 here. A typed 2222
    // survives it, and an empty field takes the new default.
    form.changeProtocol("ftp");
    EXPECT_EQ(form.portText, "21");
    form.changeProtocol("s3");
    EXPECT_EQ(form.portText, "443");
    form.portText = "2222";
    form.changeProtocol("sftp");
    EXPECT_EQ(form.portText, "2222");
    form.portText = "";
    form.changeProtocol("ftps");
    EXPECT_EQ(form.portText, "990");

    struct Port {
        QString text;
        int value;
    };
    // Set directly rather than through changeProtocol(), so only the fallback value depends on it
    // and the port text is left to the loop.
    form.protocolRaw = "ftp";
    // Usable ports run from 1 to 65535. Zero, 65536, a negative number, letters and a number too
    // long for an integer all give FTP's 21, while 2121 is taken as typed.
    for (const Port& c :
         {Port{"0", 21}, Port{"65536", 21}, Port{"-5", 21}, Port{"abc", 21}, Port{" 21", 21},
          Port{"+21", 21}, Port{"2121", 2121}, Port{"99999999999999999999", 21}}) {
        form.portText = c.text;
        EXPECT_EQ(form.portValue(), c.value) << c.text.toStdString();
    }

    RemoteConnectionForm sftp;
    sftp.name = "  ";
    sftp.server = "host";
    sftp.username = "me";
    // A password of one space is enough for canSave() below, so passwords are not trimmed, whereas
    // a name made of spaces counts as missing.
    sftp.password = " ";
    EXPECT_FALSE(sftp.canSave());
    sftp.name = "Server";
    EXPECT_TRUE(sftp.canSave());
    RemoteConnectionForm s3;
    s3.protocolRaw = "s3";
    s3.name = "Bucket";
    s3.username = "AKIA";
    s3.password = "secret";
    EXPECT_TRUE(s3.canSave()); // no server needed
    s3.s3Region = " ";
    EXPECT_FALSE(s3.canSave());
}

TEST(RemoteBrowserRules, ActivityLogDragHeights)
{
    // Dragging up gives a negative offset and a taller log: 130 + 50 = 180. The result is held
    // between 22 and 544, so 1130 becomes 544 and -870 becomes 22.
    EXPECT_EQ(RemoteActivityLogView::draggedHeight(130, -50), 180);
    EXPECT_EQ(RemoteActivityLogView::draggedHeight(130, -1000), 544);
    EXPECT_EQ(RemoteActivityLogView::draggedHeight(130, 1000), 22);
}

TEST(RemoteBrowserRules, DragSessionIsTakenOnceWhileRecentAndItsTabLives)
{
    auto connection = makeConnection("sftp", "h", 22, "u", std::nullopt);
    auto fs = std::make_shared<InMemoryRemoteFileSystem>();
    auto model = std::make_unique<RemoteBrowserViewModel>(
        *connection, testDependencies("", "", [fs](auto&, auto&, auto) { return fs; }));
    QDateTime now = QDateTime::currentDateTimeUtc();
    RemoteDragSession& session = RemoteDragSession::shared();
    // The clock reads the local variable by reference, which keeps the age of a drag exact however
    // slowly the test runs.
    session.setClock([&now] { return now; });
    const auto start = [&](QDateTime at) {
        session.setActive(RemoteDragSession::Active{connection->id(), {}, model.get(), at, nullptr});
    };

    start(now.addSecs(-29));
    EXPECT_TRUE(session.consumeIfRecent(30));
    EXPECT_FALSE(session.active());
    EXPECT_FALSE(session.consumeIfRecent(30)); // a second drop finds nothing

    // The limit itself is already too old: 29 seconds pass, 30 do not. A refused drag is cleared
    // just like an accepted one.
    start(now.addSecs(-30));
    EXPECT_FALSE(session.consumeIfRecent(30));
    EXPECT_FALSE(session.active());

    start(now);
    // The drag is brand new here, so only the destroyed model can make the session refuse it.
    model.reset();
    EXPECT_FALSE(session.consumeIfRecent(30));
    EXPECT_FALSE(session.active());
    // The session outlives this test while the clock refers to a local variable, so the clock must
    // be taken out before the function returns.
    session.setClock({});
}

} // namespace
