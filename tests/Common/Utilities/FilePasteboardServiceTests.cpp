#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Support/FileNameBytes.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace {

class FilePasteboardServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        service.clearPendingMoveURLs();
        RemotePasteboard::shared().setItem(std::nullopt);
    }

    static RemotePasteboard::Item remoteItem()
    {
        return {QUuid::createUuid(), {QStringLiteral("/srv/a")}, {QStringLiteral("a")}};
    }

    FilePasteboardService& service = FilePasteboardService::shared();
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/one two.txt"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b"));
};

} // namespace

TEST_F(FilePasteboardServiceTest, CopyWritesTheURLsInFormsOtherFileManagersRead)
{
    RemotePasteboard::shared().setItem(remoteItem());
    service.copy({a, b});

    EXPECT_EQ(service.currentURLs(), (QList<QUrl>{a, b}));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), (QList<QUrl>{a, b}));
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/one%20two.txt\nfile:///tmp/b"));
    EXPECT_TRUE(service.pendingMoveURLs().isEmpty());
    EXPECT_FALSE(RemotePasteboard::shared().item().has_value());
}

TEST_F(FilePasteboardServiceTest, CutIsRememberedOnlyInsideTheApp)
{
    RemotePasteboard::shared().setItem(remoteItem());
    service.cut({a, b});

    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(
                  QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/one%20two.txt\nfile:///tmp/b"));
    EXPECT_EQ(service.pendingMoveURLs(), (QSet<QUrl>{a, b}));
    EXPECT_FALSE(RemotePasteboard::shared().item().has_value());
    // Order and repeats do not matter; anything else on the clipboard makes the cut stale.
    EXPECT_TRUE(service.holdsPendingMove({b, a, b}));
    EXPECT_FALSE(service.holdsPendingMove({a}));

    service.copy({b});
    EXPECT_TRUE(service.pendingMoveURLs().isEmpty());
    EXPECT_FALSE(service.holdsPendingMove({b}));
}

TEST_F(FilePasteboardServiceTest, EmptySelectionsChangeNothing)
{
    service.cut({a});
    const RemotePasteboard::Item item = remoteItem();
    RemotePasteboard::shared().setItem(item);

    service.copy({});
    service.cut({});

    EXPECT_EQ(service.currentURLs(), QList<QUrl>{a});
    EXPECT_EQ(service.pendingMoveURLs(), QSet<QUrl>{a});
    EXPECT_EQ(RemotePasteboard::shared().item(), item);
}

TEST_F(FilePasteboardServiceTest, ReadsWhatOtherAppsPut)
{
    EXPECT_FALSE(service.currentURLs().has_value());

    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    EXPECT_FALSE(service.currentURLs().has_value());

    auto web = std::make_unique<QMimeData>();
    web->setUrls({QUrl(QStringLiteral("https://example.org/page"))});
    QGuiApplication::clipboard()->setMimeData(web.release());
    EXPECT_EQ(service.currentURLs(), QList<QUrl>{QUrl(QStringLiteral("https://example.org/page"))});

    auto gnome = std::make_unique<QMimeData>();
    gnome->setData(QStringLiteral("x-special/gnome-copied-files"),
                   "cut\nfile:///tmp/one%20two.txt\nfile:///tmp/b\n");
    QGuiApplication::clipboard()->setMimeData(gnome.release());
    EXPECT_EQ(service.currentURLs(), (QList<QUrl>{a, b}));
}

// Other programs get and give a name that is not UTF-8 as its percent-encoded bytes; the app
// reads both its own copy and theirs as the name's text form.
TEST_F(FilePasteboardServiceTest, NamesThatAreNotTextTravelAsTheirBytes)
{
    const QUrl latin1 = QUrl::fromLocalFile(FileNameBytes::toText("/tmp/caf\xE9"));
    service.copy({latin1, a});
    EXPECT_EQ(service.currentURLs(), (QList<QUrl>{latin1, a}));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")),
              QByteArray("file:///tmp/caf%E9\r\nfile:///tmp/one%20two.txt\r\n"));
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/caf%E9\nfile:///tmp/one%20two.txt"));

    for (const char* type : {"text/uri-list", "x-special/gnome-copied-files"}) {
        auto other = std::make_unique<QMimeData>();
        other->setData(QString::fromLatin1(type), QByteArray(type) == "text/uri-list"
                                                      ? "file:///tmp/caf%E9\r\n"
                                                      : "copy\nfile:///tmp/caf%E9\n");
        QGuiApplication::clipboard()->setMimeData(other.release());
        EXPECT_EQ(service.currentURLs(), QList<QUrl>{latin1}) << type;
    }
}
