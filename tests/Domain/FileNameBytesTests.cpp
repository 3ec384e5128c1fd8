#include "Domain/Support/FileNameBytes.h"

#include <gtest/gtest.h>

namespace {

// Names as the file system may hold them, each with how a person sees it.
struct Name {
    QByteArray bytes;
    const char* shown;
};

const Name names[] = {
    {"plain.txt", "plain.txt"},
    {"caf\xC3\xA9", "caf\xC3\xA9"},
    {"caf\xE9", "caf\\xE9"},
    {"\x80lone", "\\x80lone"},
    {"line\nbreak", "line\nbreak"},
    {"a\\b.txt", "a\\b.txt"},
    {"a\\b\xFF", "a\\\\b\\xFF"},
    {"-reverse", "-reverse"},
    {"\xF0\x9F\x98\x80 emoji", "\xF0\x9F\x98\x80 emoji"},
    // Truncated, overlong and surrogate sequences are bytes, not text.
    {"cut\xE2\x82", "cut\\xE2\\x82"},
    {"over\xC0\xAF", "over\\xC0\\xAF"},
    {"sur\xED\xA0\x80", "sur\\xED\\xA0\\x80"},
    // A name that spells a code point of the carried range keeps it as bytes too.
    {"pua\xEE\xBF\xA9", "pua\\xEE\\xBF\\xA9"},
    {QByteArray(255, '\xE9'), nullptr},
};

} // namespace

TEST(FileNameBytes, EveryNameComesBackByteForByteAndShowsUnambiguously)
{
    for (const Name& name : names) {
        const QString text = FileNameBytes::toText(name.bytes);
        EXPECT_EQ(FileNameBytes::fromText(text), name.bytes) << name.bytes.toHex().constData();
        const bool valid = QString::fromUtf8(name.bytes).toUtf8() == name.bytes
                           && !name.bytes.contains("\xEE\xBF");
        EXPECT_EQ(FileNameBytes::carriesBytes(text), !valid) << name.bytes.toHex().constData();
        if (valid) {
            EXPECT_EQ(text, QString::fromUtf8(name.bytes));
        }
        if (name.shown) {
            EXPECT_EQ(FileNameBytes::displayed(text), QString::fromUtf8(name.shown));
        }
        // The text survives being a path of a URL, and other programs get the bytes.
        const QString path = QStringLiteral("/tmp/") + text;
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_EQ(FileNameBytes::localPath(url), path);
        const QUrl external = FileNameBytes::externalUrl(url);
        EXPECT_EQ(QByteArray::fromPercentEncoding(external.toEncoded()),
                  "file:///tmp/" + name.bytes);
        // Such a URL of a name spelling a carried code point reads as the app's own (see the
        // header).
        if (!name.bytes.contains("\xEE\xBF")) {
            EXPECT_EQ(FileNameBytes::localPath(QUrl::fromEncoded(external.toEncoded())), path);
        }
    }
}

TEST(FileNameBytes, PathsJoinAndSplitAsText)
{
    const QString folder = FileNameBytes::toText("/data/\xE9t\xE9");
    const QString child = FileNameBytes::toText("r\xE9sum\xE9.txt");
    EXPECT_EQ(FileNameBytes::fromText(folder + u'/' + child),
              QByteArray("/data/\xE9t\xE9/r\xE9sum\xE9.txt"));
    EXPECT_EQ(FileNameBytes::fromText(u"/plain/caf\u00E9"), QByteArray("/plain/caf\xC3\xA9"));
    // Other programs' URLs of names that are text are left as QUrl writes them.
    EXPECT_EQ(FileNameBytes::externalUrl(QUrl::fromLocalFile("/a b/c")).toEncoded(),
              QByteArray("file:///a%20b/c"));
    EXPECT_EQ(FileNameBytes::localPath(QUrl("https://example.org/x")), QString());
}
