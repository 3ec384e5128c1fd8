/*
 * Checks what the S3 client sends and how it reads unusual answers, with no real S3 server
 * involved. A test scripts a FakeHttpsServer with a lambda that picks a Response from the request,
 * points a client at the server's endpoint and waits for the future with await or errorOf. It then
 * compares the result with the requests the server recorded, often by index, so their order of
 * arrival matters. Small builders at the top write the XML bodies, and a fixture further down
 * scripts multipart copies with limits of a few bytes.
 */
#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Support/Localization.h"
#include "FakeHttpsServer.h"
#include "LoopbackCertificate.h"
#include "S3TestClient.h"
#include "S3rverProcess.h"
#include "Support/RefusingPort.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using S3TestClient::await;
using S3TestClient::errorOf;
using Request = FakeHttpsServer::Request;
using Response = FakeHttpsServer::Response;

namespace {

// Builds one page of a bucket listing. Keys, sizes and tokens go into the XML unescaped, so they
// must not contain markup characters. An empty token or size leaves its element out altogether,
// which is how tests get a truncated page without a token or an object of unknown size.
QByteArray listingPage(const QList<QPair<QByteArray, QByteArray>>& objects,
                       const QByteArray& truncated = "false", const QByteArray& token = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListBucketResult "
                     "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><IsTruncated>"
                     + truncated + "</IsTruncated>";
    if (!token.isEmpty())
        xml += "<NextContinuationToken>" + token + "</NextContinuationToken>";
    for (const auto& [key, size] : objects) {
        xml += "<Contents><Key>" + key + "</Key>";
        if (!size.isEmpty())
            xml += "<Size>" + size + "</Size>";
        xml += "</Contents>";
    }
    return xml + "</ListBucketResult>";
}

// Code and message are inserted unescaped as well, so keep them to plain text.
QByteArray errorDocument(const QByteArray& code, const QByteArray& message)
{
    return "<Error><Code>" + code + "</Code><Message>" + message + "</Message></Error>";
}

// The quotes around the tag are part of its value and come back in the body that completes a
// multipart upload. Tests also use this document to answer whole-object copies and completions, so
// there it is the ETag that counts and not the name of the root element.
QByteArray copyResult(const QByteArray& etag)
{
    return "<CopyPartResult><ETag>&quot;" + etag + "&quot;</ETag></CopyPartResult>";
}

// Compares whole pieces of the query as it was sent, still percent-encoded. "prefix=f%2F"
// therefore matches neither "prefix=f/" nor "prefix=f%2Fx".
bool hasQuery(const Request& request, const QByteArray& piece)
{
    return request.query.split('&').contains(piece);
}

// Keeps the order of arrival, which lets tests index the parts, posts and deletes of a run.
QList<Request> requestsWith(const QList<Request>& requests, const QByteArray& method)
{
    QList<Request> matching;
    for (const Request& request : requests) {
        if (request.method == method)
            matching.append(request);
    }
    return matching;
}

} // namespace

// Answers a real S3 server would not give on request, from a scripted HTTPS peer.
TEST(S3WireTest, ListingFollowsContinuationTokensAndMergesPages)
{
    // Serves three pages chained by tokens: no token leads to t1, t1 leads to t%2F2, and any other
    // token gets the last page. That page also holds the names ".." and ".", which must not become
    // entries.
    FakeHttpsServer server([](const Request& request) {
        Response response;
        if (!request.query.contains("continuation-token"))
            response.body = listingPage({{"f/b.txt", "1"}}, "true", "t1");
        else if (hasQuery(request, "continuation-token=t1"))
            response.body = listingPage({{"f/C.txt", "2"}}, "true", "t%2F2");
        else
            response.body = listingPage({{"f/a.txt", "3"}, {"f/..", "1"}, {"f/.", "1"}});
        return response;
    });
    auto client = S3TestClient::make(server.endpoint());
    const QList<RemoteFileEntry> entries = await(client->listDirectory(QStringLiteral("/b/f")));
    QStringList names;
    for (const RemoteFileEntry& entry : entries)
        names.append(entry.name);
    // The names are sorted across pages and without regard to case. Page order would give b, C, a,
    // and a plain byte order would put C.txt first.
    EXPECT_EQ(names, (QStringList{"a.txt", "b.txt", "C.txt"}));

    const QList<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, "/b");
    EXPECT_EQ(requests[0].query, "list-type=2&delimiter=%2F&prefix=f%2F");
    // The token is opaque text: its own percent sign is encoded again, so t%2F2 travels as
    // t%252F2. Sent unchanged, it would reach the server as t/2.
    EXPECT_TRUE(hasQuery(requests[2], "continuation-token=t%252F2"));
}

TEST(S3WireTest, ATruncatedListingWithoutAContinuationTokenFailsInsteadOfEndingEarly)
{
    // The page says that more follows but gives no token to ask for it. Returning the one entry
    // would pass off a partial listing as complete.
    FakeHttpsServer server([](const Request&) {
        return Response{200, listingPage({{"f/a.txt", "1"}}, "true"), {}, false, false};
    });
    // The temporary client lives until the end of the full expression, so it outlasts the wait
    // inside errorOf. Splitting such a line would destroy the client while its future may still be
    // running.
    EXPECT_EQ(errorOf(S3TestClient::make(server.endpoint())->listDirectory(QStringLiteral("/b/f"))),
              RemoteFileSystemError::other(L10n::text("remote.error.s3.listing_truncated")));
}

TEST(S3WireTest, ListingsThatWouldNeverEndAreStopped)
{
    const RemoteFileSystemError repeats =
        RemoteFileSystemError::other(L10n::text("remote.error.s3.listing_repeats"));
    // Each limit set makes one bound tight and leaves the other far out of reach: 50 entries with
    // 1 MiB here, a million entries with 2,000 bytes below. A case can then only trip the bound it
    // is meant for.
    const RemoteListingLimits fewEntries{50, 1024 * 1024};
    const RemoteListingLimits smallAnswers{1'000'000, 2'000};
    // The answer to the n-th listing request of the source folder (counted from 0).
    using Page = std::function<QByteArray(int)>;
    // A new key on each page looks like progress, so only the repeated token gives the loop away.
    const Page sameToken = [](int n) {
        return listingPage({{"f/x" + QByteArray::number(n), "1"}}, "true", "t1");
    };
    // Answers alternate t1, t2, t1 and so on. Comparing a token with just the one before it would
    // miss this loop; the client has to notice that t1 was already used.
    const Page twoTokens = [](int n) { return listingPage({}, "true", n % 2 ? "t2" : "t1"); };
    const Page freshTokens = [](int n) {
        return listingPage({{"f/x" + QByteArray::number(n), "1"}}, "true",
                           "t" + QByteArray::number(n));
    };
    // No entry ever arrives and no token repeats, yet the listing must stop within the 60 requests
    // allowed below. At a few hundred bytes a page the 1 MiB bound is far away, so pages without
    // entries have to count towards the entry limit.
    const Page emptyPages = [](int n) {
        return listingPage({}, "true", "t" + QByteArray::number(n));
    };
    // Each object takes 50 or 51 bytes of XML, so 100 of them come to about 5,000 bytes. That
    // breaks the 2,000-byte bound on a single page that is not even truncated.
    const Page oneLargePage = [](int) {
        QList<QPair<QByteArray, QByteArray>> objects;
        for (int i = 0; i < 100; ++i)
            objects.append({"f/x" + QByteArray::number(i), "1"});
        return listingPage(objects);
    };
    // With folderMove set, the endless listing is met through renameDirectory instead of
    // listDirectory, so both ways of paging are held to the same stops.
    struct Case {
        const char* what;
        Page page;
        RemoteListingLimits limits;
        bool folderMove;
        RemoteFileSystemError error;
    };
    for (const Case& c :
         {Case{"the same token again", sameToken, {}, false, repeats},
          Case{"two tokens in turn", twoTokens, {}, true, repeats},
          Case{"fresh tokens without end", freshTokens, fewEntries, false, fewEntries.exceeded()},
          Case{"empty pages without end", emptyPages, fewEntries, true, fewEntries.exceeded()},
          Case{"one page too large", oneLargePage, smallAnswers, false, smallAnswers.exceeded()}}) {
        SCOPED_TRACE(c.what);
        // Counts the listings of the source only, starting afresh for each case. The handler
        // refers to it, so it must be declared before the server, which is then destroyed first.
        QAtomicInt served = 0;
        FakeHttpsServer server([&](const Request& request) {
            // The target of a folder move is free.
            if (request.query.contains("prefix=g%2F"))
                return Response{200, listingPage({}), {}, false, false};
            return Response{200, c.page(served++), {}, false, false};
        });
        S3ClientOptions options;
        options.listingLimits = c.limits;
        auto client = S3TestClient::make(server.endpoint(), {}, options);
        const RemoteFileSystemError error =
            c.folderMove ? errorOf(client->renameDirectory("/b/f", "/b/g", {}, {}))
                         : errorOf(client->listDirectory("/b/f"));
        EXPECT_EQ(error, c.error);
        // The entry limit is 50, and the remaining ten requests are slack for where exactly the
        // client checks it. A client without a stop would hang here and not reach this line.
        EXPECT_LE(served.loadRelaxed(), 60);
    }
}

TEST(S3WireTest, ListedKeysKeepTheirBlanks)
{
    // Blanks at either end are legal in a key. If the XML reader trimmed them, the entry would
    // name a different object and later requests for it would miss.
    FakeHttpsServer server([](const Request&) {
        return Response{200, listingPage({{"f/ lead", "1"}, {"f/trail ", "2"}}), {}, false, false};
    });
    const QList<RemoteFileEntry> entries =
        await(S3TestClient::make(server.endpoint())->listDirectory(QStringLiteral("/b/f")));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].path, QStringLiteral("/b/f/ lead"));
    EXPECT_EQ(entries[1].name, QStringLiteral("trail "));
}

TEST(S3WireTest, RequestsCarryTheEncodedPathAndSignedHeaders)
{
    FakeHttpsServer server([](const Request&) { return Response{}; });
    S3ClientOptions options;
    // The endpoint is given with a scheme and a path on purpose. The requests must still reach the
    // HTTPS server, and "/ignored" must not show up in their paths.
    auto client =
        S3TestClient::make(QStringLiteral("http://") + server.endpoint() + "/ignored", {}, options);
    await(client->deleteFile(QStringLiteral("/x/a b/c+d.txt")));
    await(client->deleteFile(QStringLiteral("/x/double//slash")));
    await(client->createDirectory(QStringLiteral("/x/new")));

    const QList<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    // The first path segment is the bucket and the rest is the key. A blank becomes %20 and a plus
    // becomes %2B, while the slashes between segments stay as they are.
    EXPECT_EQ(requests[0].path, "/x/a%20b/c%2Bd.txt");
    // The empty segment belongs to the key, so collapsing the double slash would delete another
    // object.
    EXPECT_EQ(requests[1].path, "/x/double//slash");
    // A folder is created as an empty object whose key ends in a slash, hence the added "/" and
    // the content length of 0.
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[2].path, "/x/new/");
    EXPECT_EQ(requests[2].headers.value("content-length"), "0");
    EXPECT_EQ(requests[2].headers.value("host"), server.endpoint().toLatin1());
    EXPECT_TRUE(requests[2]
                    .headers.value("authorization")
                    .startsWith("AWS4-HMAC-SHA256 Credential=S3RVER/"));
    EXPECT_EQ(requests[2].headers.value("x-amz-content-sha256"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// A new object is put only while its key is free: a server with conditional writes refuses it
// (412) once another client's object holds the key, and nothing is replaced; one that says it has
// none (501) gets the plain PUT. A replacing upload sends no condition.
TEST(S3WireTest, ANewObjectIsPutOnlyWhileItsKeyIsFree)
{
    // A request without the condition is accepted for any key. With it, taken.txt is refused,
    // old.txt is told that conditions are not implemented, and the rest go through.
    FakeHttpsServer server([](const Request& request) {
        if (!request.headers.contains("if-none-match"))
            return Response{};
        if (request.path == "/b/taken.txt")
            return Response{412, errorDocument("PreconditionFailed", "taken"), {}, false, false};
        if (request.path == "/b/old.txt")
            return Response{
                501, errorDocument("NotImplemented", "no conditions"), {}, false, false};
        return Response{};
    });
    auto client = S3TestClient::make(server.endpoint());
    const auto local = TestSupport::makeScratchDir();
    TestSupport::writeFile(local->filePath("mine.txt"), "mine");
    const QUrl mine = QUrl::fromLocalFile(local->filePath("mine.txt"));

    EXPECT_EQ(errorOf(client->uploadNewFile(mine, "/b/taken.txt")),
              RemoteFileSystemError::targetExists("/b/taken.txt"));
    EXPECT_NO_THROW(await(client->uploadNewFile(mine, "/b/free.txt")));
    EXPECT_NO_THROW(await(client->uploadNewFile(mine, "/b/old.txt")));
    EXPECT_NO_THROW(await(client->uploadFile(mine, "/b/replaced.txt")));

    QList<QPair<QByteArray, QByteArray>> puts;
    for (const Request& request : requestsWith(server.requests(), "PUT")) {
        puts.append({request.path, request.headers.value("if-none-match")});
        EXPECT_EQ(request.body, "mine");
    }
    // The order shows the fallback: old.txt is put with the condition, refused with 501 and put
    // again without it. An empty second value means that the header was absent. taken.txt appears
    // once, so a 412 must not lead to a plain PUT. Since the loop above expects the body "mine"
    // each time, the retry has to send the file again from its start.
    const QList<QPair<QByteArray, QByteArray>> expected = {{"/b/taken.txt", "*"},
                                                           {"/b/free.txt", "*"},
                                                           {"/b/old.txt", "*"},
                                                           {"/b/old.txt", ""},
                                                           {"/b/replaced.txt", ""}};
    EXPECT_EQ(puts, expected);
}

TEST(S3WireTest, ErrorAnswersMapToTheirCases)
{
    struct Case {
        int status;
        QByteArray body;
        RemoteFileSystemError expected;
    };
    // The code in the document takes precedence over the status, so AccessDenied with 400 still
    // counts as an authentication error. Other errors show "code: message", except that
    // NoSuchBucket has its own text and NoSuchKey shows the message alone. Without a readable
    // document the status decides: 404 has a text of its own, while 500 and 409 are named by
    // number.
    const Case cases[] = {
        {403, {}, RemoteFileSystemError::authentication()},
        {401, {}, RemoteFileSystemError::authentication()},
        {400, errorDocument("AccessDenied", "no"), RemoteFileSystemError::authentication()},
        {500, errorDocument("InternalError", "We broke"),
         RemoteFileSystemError::other(QStringLiteral("InternalError: We broke"))},
        {500,
         {},
         RemoteFileSystemError::other(L10n::format(QStringLiteral("remote.error.s3 %@"), {"500"}))},
        {404, errorDocument("NoSuchBucket", "whatever"),
         RemoteFileSystemError::other(L10n::text("remote.error.s3.no_such_bucket"))},
        {404, errorDocument("NoSuchKey", "Gone"),
         RemoteFileSystemError::other(QStringLiteral("Gone"))},
        {404, {}, RemoteFileSystemError::other(L10n::text("remote.error.s3.not_found"))},
        {409, "not xml",
         RemoteFileSystemError::other(L10n::format(QStringLiteral("remote.error.s3 %@"), {"409"}))},
    };
    for (const Case& c : cases) {
        FakeHttpsServer server([&](const Request&) {
            return Response{c.status, c.body, {}, false, false};
        });
        auto client = S3TestClient::make(server.endpoint());
        EXPECT_EQ(errorOf(client->deleteFile(QStringLiteral("/b/k"))), c.expected)
            << c.status << " " << c.body.toStdString();
    }

    // A HEAD answer has no document: 403 is refused, anything but 200 and 404 a status error.
    for (const auto& [status, expected] :
         {std::pair{403, RemoteFileSystemError::authentication()},
          std::pair{500, RemoteFileSystemError::other(
                             L10n::format(QStringLiteral("remote.error.s3 %@"), {"500"}))}}) {
        // entryExists treats 404 as an answer and not as an error, so the statuses tried here are
        // ones that must not be taken for "does not exist".
        FakeHttpsServer server([&](const Request&) {
            return Response{status, {}, {}, false, false};
        });
        EXPECT_EQ(
            errorOf(S3TestClient::make(server.endpoint())->entryExists(QStringLiteral("/b/k"))),
            expected);
    }
}

TEST(S3WireTest, TransportFailuresMapToTimeoutUnreachableAndConnection)
{
    // The silent server takes the request and sends nothing back, so the idle timeout is what ends
    // the wait. One second keeps the test short.
    S3ClientOptions quick;
    quick.idleTimeoutSeconds = 1;
    FakeHttpsServer silent([](const Request&) { return Response{200, {}, {}, false, true}; });
    EXPECT_EQ(
        errorOf(
            S3TestClient::make(silent.endpoint(), {}, quick)->deleteFile(QStringLiteral("/b/k"))),
        RemoteFileSystemError::timeout());

    // Kept as a named object so that it lives through the connection attempt. The error has to
    // carry the host and port taken apart from the endpoint, along with the service name.
    const RefusingPort closed;
    const int port = closed.port();
    EXPECT_EQ(errorOf(S3TestClient::make(QStringLiteral("127.0.0.1:%1").arg(port))->connect()),
              RemoteFileSystemError::serverUnreachable(QStringLiteral("127.0.0.1"), port,
                                                       QStringLiteral("S3")));

    // Without the loopback certificate among its roots, the client refuses the peer.
    FakeHttpsServer untrusted([](const Request&) { return Response{}; });
    // A bundle path that is already set stops make() from filling in the loopback certificate, so
    // the server's certificate has no matching root here.
    S3ClientOptions systemRoots;
    systemRoots.caBundlePath = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    const RemoteFileSystemError refused =
        errorOf(S3TestClient::make(untrusted.endpoint(), {}, systemRoots)
                    ->deleteFile(QStringLiteral("/b/k")));
    EXPECT_EQ(refused.errorCase(), RemoteFileSystemError::Case::connection);
    // The TLS handshake has to fail before any HTTP is sent. A recorded request would mean that
    // signed headers had reached an unverified peer.
    EXPECT_TRUE(untrusted.requests().isEmpty());

    // A port outside the TCP range is refused before anything is sent.
    EXPECT_EQ(errorOf(S3TestClient::make(QStringLiteral("127.0.0.1:70000"))
                          ->deleteFile(QStringLiteral("/b/k"))),
              RemoteFileSystemError::other(QStringLiteral("invalid S3 URL")));
}

TEST(S3WireTest, DisconnectEndsARunningRequest)
{
    // The server leaves the listing unanswered, so only disconnect() can end it early.
    FakeHttpsServer silent([](const Request&) { return Response{200, {}, {}, false, true}; });
    auto client = S3TestClient::make(silent.endpoint());
    QElapsedTimer timer;
    timer.start();
    auto listing = client->listDirectory(QStringLiteral("/b"));
    // Waits until the request has arrived, because disconnecting sooner would test a request that
    // had not started. The five-second bound keeps a client that never sends from hanging the
    // test.
    while (silent.requests().isEmpty() && timer.elapsed() < 5000)
        QThread::msleep(10);
    await(client->disconnect());
    // The interrupted listing ends with a connection error and does not stay pending or return an
    // empty folder.
    EXPECT_EQ(errorOf(listing).errorCase(), RemoteFileSystemError::Case::connection);
    // The time is measured from before the listing, so it includes the wait for the request to
    // arrive.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(S3WireTest, DownloadWithoutLengthReportsNoTotal)
{
    const QByteArray payload(200000, 'z');
    // The fourth field keeps the server from announcing a length, so the end of the body is marked
    // only by the connection closing.
    FakeHttpsServer server([&](const Request&) { return Response{200, payload, {}, true, false}; });
    auto scratch = TestSupport::makeScratchDir();
    const QString target = scratch->filePath(QStringLiteral("out"));
    QList<std::optional<qint64>> totals;
    qint64 last = 0;
    // The callback writes to local variables by reference. They may be read only after await
    // returns, when the download has finished.
    await(S3TestClient::make(server.endpoint())
              ->downloadFile(QStringLiteral("/b/k"), QUrl::fromLocalFile(target),
                             [&](qint64 done, std::optional<qint64> total) {
                                 last = done;
                                 totals.append(total);
                             }));
    EXPECT_EQ(last, payload.size());
    ASSERT_FALSE(totals.isEmpty());
    // An unknown total must be reported as absent in each call. A zero or the count so far would
    // make a progress display show a false percentage.
    EXPECT_TRUE(std::all_of(totals.begin(), totals.end(), [](const auto& t) { return !t; }));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
}

TEST(S3WireTest, DownloadCutShortLeavesTheTargetAlone)
{
    // The connection closes after 10 MiB of an announced 30 MB: past the first write-back
    // windows of the temporary file.
    const QByteArray payload(10 * 1024 * 1024, 'p');
    // The test announces its own length of 30,000,000 bytes but sends 10,485,760, so the close
    // comes with about two thirds missing. Without a check against the announced length this would
    // look like a complete file.
    FakeHttpsServer server([&](const Request&) {
        return Response{200, payload, {{"Content-Length", "30000000"}}, true, false};
    });
    auto scratch = TestSupport::makeScratchDir();
    const QString target = scratch->filePath(QStringLiteral("keep.bin"));
    TestSupport::writeFile(target, "keep");
    const RemoteFileSystemError error =
        errorOf(S3TestClient::make(server.endpoint())
                    ->downloadFile(QStringLiteral("/b/k"), QUrl::fromLocalFile(target)));
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::connection);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // fail the test.
    EXPECT_EQ(QDir(scratch->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bin"});
}

// A folder rename whose object is above the single-copy limit, with small injected limits.
class S3MultipartCopyTest : public ::testing::Test {
protected:
    // Answers a folder of one object "src/big" of `listedSize` bytes and lets `partAnswer` answer
    // the part copies by number.
    std::unique_ptr<FakeHttpsServer>
    serve(const QByteArray& listedSize, std::function<Response(int part)> partAnswer,
          Response completeAnswer = {200, copyResult("whole"), {}, false, false})
    {
        // The handler copies what it captures, since it runs after serve() has returned. The order
        // of the checks matters: the target listing must be matched before the general GET, and
        // the start of an upload before the general POST, which is taken as its completion.
        return std::make_unique<FakeHttpsServer>([=](const Request& request) -> Response {
            if (request.method == "GET" && hasQuery(request, "prefix=dst%2F"))
                return {200, listingPage({}), {}, false, false};
            if (request.method == "GET")
                return {200, listingPage({{"src/big", listedSize}}), {}, false, false};
            // HEAD succeeds but states no length, so an object listed without a size stays of
            // unknown size.
            if (request.method == "HEAD")
                return {200, {}, {}, true, false};
            if (request.method == "POST" && hasQuery(request, "uploads="))
                return {200,
                        "<InitiateMultipartUploadResult><UploadId>up-1</UploadId></"
                        "InitiateMultipartUploadResult>",
                        {},
                        false,
                        false};
            // The part number is read from the first query piece by cutting the 11 characters of
            // "partNumber=", so "partNumber=2" gives 2. This relies on the client sending that
            // parameter first.
            if (request.method == "PUT" && request.query.contains("partNumber="))
                return partAnswer(request.query.split('&').first().mid(11).toInt());
            if (request.method == "POST")
                return completeAnswer;
            // What is left are the deletes, both of the source object and of an unfinished upload.
            // Tests tell them apart by path and query.
            return {204, {}, {}, false, false};
        });
    }

    // With a limit and a part size of 4 bytes, an object listed with 10 bytes is too large for a
    // single copy and splits into parts of 4, 4 and 2.
    S3ClientOptions smallLimits()
    {
        S3ClientOptions options;
        options.singleCopyLimit = 4;
        options.copyPartSize = 4;
        return options;
    }

    // Returns while the rename may still be running, so the client is kept in the fixture and not
    // in a local variable. A second call in the same test would replace it, so wait for the first
    // future before that.
    QFuture<void> renameFolder(FakeHttpsServer& server,
                               std::shared_ptr<TransferCancellation> cancellation = {})
    {
        client = S3TestClient::make(server.endpoint(), {}, smallLimits());
        return client->renameDirectory(QStringLiteral("/b/src"), QStringLiteral("/b/dst"), {},
                                       cancellation);
    }

    std::unique_ptr<S3RemoteFileSystem> client;
};

TEST_F(S3MultipartCopyTest, CopiesInRangesCompletesAndDeletesTheSource)
{
    // Each part gets its own tag, e1 to e3, so a completion that mixed up parts and tags would be
    // noticed.
    auto server = serve("10", [](int part) {
        return Response{200, copyResult("e" + QByteArray::number(part)), {}, false, false};
    });
    await(renameFolder(*server));

    const QList<Request> requests = server->requests();
    const QList<Request> parts = requestsWith(requests, "PUT");
    ASSERT_EQ(parts.size(), 3);
    // Both ends of a range are inclusive, so 10 bytes give 0-3, 4-7 and a short last part, 8-9.
    // Ending at 10 would ask for a byte beyond the object.
    const QByteArray ranges[] = {"bytes=0-3", "bytes=4-7", "bytes=8-9"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].path, "/b/dst/big");
        EXPECT_EQ(parts[i].query, "partNumber=" + QByteArray::number(i + 1) + "&uploadId=up-1");
        EXPECT_EQ(parts[i].headers.value("x-amz-copy-source"), "/b/src/big");
        EXPECT_EQ(parts[i].headers.value("x-amz-copy-source-range"), ranges[i]);
    }
    const QList<Request> posts = requestsWith(requests, "POST");
    // The first POST starts the upload and the second completes it.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[1].body,
              "<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>\"e1\"</ETag></Part>"
              "<Part><PartNumber>2</PartNumber><ETag>\"e2\"</ETag></Part><Part><PartNumber>3"
              "</PartNumber><ETag>\"e3\"</ETag></Part></CompleteMultipartUpload>");
    // The signed hash must belong to the body that is actually sent, because the server compares
    // the two.
    EXPECT_EQ(posts[1].headers.value("x-amz-content-sha256"),
              AWSSignatureV4::sha256Hex(posts[1].body).toLatin1());
    // A single delete, aimed at the source, means that the finished upload was not aborted as
    // well.
    const QList<Request> deletes = requestsWith(requests, "DELETE");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].path, "/b/src/big");
}

TEST_F(S3MultipartCopyTest, ObjectOfUnknownSizeIsCopiedInParts)
{
    // The empty size leaves Size out of the listing, so the client asks once with HEAD and still
    // learns nothing. It then has to assume the object is above the single-copy limit, as a plain
    // copy could be refused.
    auto server = serve({}, [](int) { return Response{200, copyResult("e"), {}, false, false}; });
    await(renameFolder(*server));
    EXPECT_EQ(requestsWith(server->requests(), "HEAD").size(), 1);
    // Limit 4, so an unknown size counts as 5 bytes: two parts.
    EXPECT_EQ(requestsWith(server->requests(), "PUT").size(), 2);
}

TEST_F(S3MultipartCopyTest, FailedPartAbortsTheUploadAndKeepsTheSource)
{
    // The second part fails with an error document under status 200, which S3 can do for copies.
    // The status alone would count it as copied, so the body has to be read.
    auto server = serve("10", [](int part) {
        return part == 2 ? Response{200, errorDocument("SlowDown", "later"), {}, false, false}
                         : Response{200, copyResult("e"), {}, false, false};
    });
    EXPECT_EQ(errorOf(renameFolder(*server)).message(),
              L10n::format(QStringLiteral("remote.error.s3.folder_rename_partial %lld %lld"),
                           {"1", "1"}));
    // The one delete carries the upload id, so it is the abort, and the source was not deleted.
    // Without the abort the parts already copied would stay stored on the server.
    const QList<Request> deletes = requestsWith(server->requests(), "DELETE");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].query, "uploadId=up-1");
    // Parts 1 and 2 were tried; part 3 must not be requested once the upload is lost.
    EXPECT_EQ(requestsWith(server->requests(), "PUT").size(), 2);
}

TEST_F(S3MultipartCopyTest, FailedCompletionAborts)
{
    // All parts succeed, but the completion comes back with 200 and no ETag. That does not prove
    // that the target object exists, so it counts as a failure and the source must stay.
    auto server = serve(
        "10",
        [](int) {
            return Response{200, copyResult("e"), {}, false, false};
        },
        Response{200, "<CompleteMultipartUploadResult/>", {}, false, false});
    EXPECT_EQ(errorOf(renameFolder(*server)).message(),
              L10n::format(QStringLiteral("remote.error.s3.folder_rename_partial %lld %lld"),
                           {"1", "1"}));
    const QList<Request> deletes = requestsWith(server->requests(), "DELETE");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].query, "uploadId=up-1");
}

TEST_F(S3MultipartCopyTest, CancellationDuringAPartEndsAfterItWithAnAbort)
{
    auto cancellation = std::make_shared<TransferCancellation>();
    // The flag is raised while the second part is being answered, which places the cancellation
    // inside a running request. The handler shares ownership of the flag, so it remains valid for
    // as long as the server does.
    auto server = serve("10", [cancellation](int part) {
        if (part == 2)
            cancellation->setFlag(true);
        return Response{200, copyResult("e"), {}, false, false};
    });
    // Cancelling ends with FileTransferError and not with the partial-rename error, so a caller
    // can tell it from a failed object.
    EXPECT_THROW(await(renameFolder(*server, cancellation)), FileTransferError);
    // The running part is allowed to finish and the third is never requested. The abort must still
    // be sent although the transfer is cancelled.
    EXPECT_EQ(requestsWith(server->requests(), "PUT").size(), 2);
    const QList<Request> deletes = requestsWith(server->requests(), "DELETE");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].query, "uploadId=up-1");
}

TEST(S3WireTest, CopyAnswerWithoutETagIsUnverified)
{
    // The copy reports success but names no ETag. Deletes would succeed, so only the client's own
    // check protects the source.
    FakeHttpsServer server([](const Request& request) {
        return request.method == "PUT" ? Response{200, "<CopyObjectResult/>", {}, false, false}
                                       : Response{204, {}, {}, false, false};
    });
    EXPECT_EQ(errorOf(S3TestClient::make(server.endpoint())
                          ->rename(QStringLiteral("/b/a"), QStringLiteral("/b/c"))),
              RemoteFileSystemError::other(L10n::text("remote.error.s3.copy_unverified")));
    // A rename is a copy followed by a delete. Deleting after an unproven copy could destroy the
    // only existing object.
    EXPECT_TRUE(requestsWith(server.requests(), "DELETE").isEmpty());
}

TEST(S3WireTest, TruncatedEnumerationWithoutTokenStopsTheFolderRename)
{
    // The target is free, so the rename gets as far as listing the source, whose page claims more
    // objects but has no token.
    FakeHttpsServer server([](const Request& request) {
        if (hasQuery(request, "prefix=dst%2F"))
            return Response{200, listingPage({}), {}, false, false};
        return Response{200, listingPage({{"src/a", "1"}}, "true"), {}, false, false};
    });
    EXPECT_EQ(errorOf(S3TestClient::make(server.endpoint())
                          ->renameDirectory(QStringLiteral("/b/src"), QStringLiteral("/b/dst"))),
              RemoteFileSystemError::other(L10n::text("remote.error.s3.listing_truncated")));
    // The whole source is listed before the first copy. Starting on the known object would split
    // the folder between two places.
    EXPECT_TRUE(requestsWith(server.requests(), "PUT").isEmpty());
}

TEST(S3WireTest, ConnectWithBucketAndPrefixAsksForOneKey)
{
    FakeHttpsServer server([](const Request&) {
        return Response{200, listingPage({}), {}, false, false};
    });
    // Built directly because make() has no parameter for a prefix. The certificate still has to be
    // given, or the client would refuse the loopback server.
    S3RemoteFileSystem client(QStringLiteral("AK"), QStringLiteral("SK"),
                              QStringLiteral("us-east-1"), QStringLiteral("b"),
                              QStringLiteral("photos"), server.endpoint(), {},
                              S3ClientOptions{LoopbackCertificate::shared().certificatePath});
    await(client.connect());
    const QList<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, "/b");
    // The prefix gains a trailing slash, so it stands for the folder and not for names such as
    // "photos2". One key is enough, since connecting only needs to know whether the listing is
    // allowed.
    EXPECT_EQ(requests[0].query, "list-type=2&delimiter=%2F&prefix=photos%2F&max-keys=1");
}

TEST(S3WireTest, FolderRenameGoesOnPastAFailedObjectAndCountsIt)
{
    FakeHttpsServer server([](const Request& request) {
        if (request.method == "GET" && hasQuery(request, "prefix=dst%2F"))
            return Response{200, listingPage({}), {}, false, false};
        if (request.method == "GET")
            return Response{200,
                            listingPage({{"src/a", "1"}, {"src/b", "1"}, {"src/c", "1"}}),
                            {},
                            false,
                            false};
        // Only the copy of the middle object fails, which shows both that the rename goes on after
        // it and that its source is kept.
        if (request.method == "PUT" && request.path == "/b/dst/b")
            return Response{500, errorDocument("InternalError", "no"), {}, false, false};
        if (request.method == "PUT")
            return Response{200, copyResult("e"), {}, false, false};
        return Response{204, {}, {}, false, false};
    });
    auto client = S3TestClient::make(server.endpoint());
    QList<RemoteDirectoryRenameEvent> events;
    // The source is given with a trailing slash and the target without one; the requests must come
    // out the same either way. The two numbers in the error are failed objects and all objects,
    // here 1 of 3.
    EXPECT_EQ(errorOf(client->renameDirectory(
                  QStringLiteral("/b/src/"), QStringLiteral("/b/dst"),
                  [&](const RemoteDirectoryRenameEvent& event) { events.append(event); })),
              RemoteFileSystemError::other(L10n::format(
                  QStringLiteral("remote.error.s3.folder_rename_partial %lld %lld"), {"1", "3"})));
    // The first event gives the total before any object is handled and therefore has no name.
    // After that the count rises for the failed "b" too, so progress reaches 3 of 3 even when the
    // rename ends in an error.
    const QList<RemoteDirectoryRenameEvent> expected{{0, 3, std::nullopt},
                                                     {1, 3, QStringLiteral("a")},
                                                     {2, 3, QStringLiteral("b")},
                                                     {3, 3, QStringLiteral("c")}};
    EXPECT_EQ(events, expected);
    const QList<Request> deletes = requestsWith(server.requests(), "DELETE");
    // Only a and c were copied, so only they are deleted. The object b remains under its old key.
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[0].path, "/b/src/a");
    EXPECT_EQ(deletes[1].path, "/b/src/c");
}

TEST(S3WireTest, ObjectRenameWhoseDeleteFailsThrowsTheDeleteError)
{
    // The copy succeeds and the delete that follows is refused, which leaves the object under both
    // keys.
    FakeHttpsServer server([](const Request& request) {
        if (request.method == "PUT")
            return Response{200, copyResult("e"), {}, false, false};
        return Response{500, errorDocument("InternalError", "kept"), {}, false, false};
    });
    EXPECT_EQ(errorOf(S3TestClient::make(server.endpoint())
                          ->rename(QStringLiteral("/b/a"), QStringLiteral("/b/c"))),
              RemoteFileSystemError::other(QStringLiteral("InternalError: kept")));
    const QList<Request> requests = server.requests();
    // Exactly two requests: the client neither repeats the delete nor removes the new copy. The
    // caller gets the delete's own error and must expect both objects to exist.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/b/c");
    EXPECT_EQ(requests[0].headers.value("x-amz-copy-source"), "/b/a");
    EXPECT_EQ(requests[1].method, "DELETE");
}
