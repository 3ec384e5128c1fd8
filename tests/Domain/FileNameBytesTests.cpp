#include "Domain/Support/FileNameBytes.h"

#include <QHash>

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
    {"a\\b\xFF", "a\\b\\xFF"},
    // A backslash doubles only where it would start what reads as an escape.
    {"caf\\xE9.txt", "caf\\\\xE9.txt"},
    {"caf\\xe9", "caf\\\\xe9"},
    {"two\\\\", "two\\\\\\"},
    {"end\\", "end\\"},
    {"\\\xE9", "\\\\\\xE9"},
    {"\\xE", "\\xE"},
    {"-reverse", "-reverse"},
    {"\xF0\x9F\x98\x80 emoji", "\xF0\x9F\x98\x80 emoji"},
    // Truncated, overlong and surrogate sequences are bytes, not text.
    {"cut\xE2\x82", "cut\\xE2\\x82"},
    {"over\xC0\xAF", "over\\xC0\\xAF"},
    {"sur\xED\xA0\x80", "sur\\xED\\xA0\\x80"},
    // A name that spells a code point of the carried range keeps it as bytes too, and is text.
    {"pua\xEE\xBF\xA9", "pua\xEE\xBF\xA9"},
    {"\xEE\xBE\x80 and \xEE\xBF\xBF", "\xEE\xBE\x80 and \xEE\xBF\xBF"},
    {"runs \xFF\xFE\x80\x80", "runs \\xFF\\xFE\\x80\\x80"},
    {QByteArray(255, '\xE9'), nullptr},
};

} // namespace

TEST(FileNameBytes, EveryNameComesBackByteForByteAndShowsUnambiguously)
{
    for (const Name& name : names) {
        const QString text = FileNameBytes::toText(name.bytes);
        EXPECT_EQ(FileNameBytes::fromText(text), name.bytes) << name.bytes.toHex().constData();
        const bool valid = QString::fromUtf8(name.bytes).toUtf8() == name.bytes;
        const bool carried =
            !valid || name.bytes.contains("\xEE\xBE") || name.bytes.contains("\xEE\xBF");
        EXPECT_EQ(FileNameBytes::carriesBytes(text), carried) << name.bytes.toHex().constData();
        EXPECT_EQ(FileNameBytes::isText(text), valid) << name.bytes.toHex().constData();
        if (!carried) {
            EXPECT_EQ(text, QString::fromUtf8(name.bytes));
        }
        if (name.shown) {
            EXPECT_EQ(FileNameBytes::displayed(text), QString::fromUtf8(name.shown))
                << name.bytes.toHex().constData();
        }
        // The text survives being a path of a URL, and other programs get the bytes.
        const QString path = QStringLiteral("/tmp/") + text;
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_EQ(FileNameBytes::localPath(url), path);
        const QUrl external = FileNameBytes::externalUrl(url);
        EXPECT_EQ(QByteArray::fromPercentEncoding(external.toEncoded()),
                  "file:///tmp/" + name.bytes);
        // Read back from another program as the same name, one spelling a carried code point
        // included; a Qt dialog's path of a name that is text is the same name too.
        const QUrl back = QUrl::fromEncoded(external.toEncoded());
        EXPECT_EQ(FileNameBytes::internalUrl(back), url) << name.bytes.toHex().constData();
        if (!name.bytes.contains("\xEE\xBE") && !name.bytes.contains("\xEE\xBF")) {
            EXPECT_EQ(FileNameBytes::localPath(back), path);
        }
        if (valid) {
            const QString qtPath = QStringLiteral("/tmp/") + QString::fromUtf8(name.bytes);
            EXPECT_EQ(FileNameBytes::toQtPath(path), qtPath);
            EXPECT_EQ(FileNameBytes::fromQtPath(qtPath), path);
            EXPECT_EQ(FileNameBytes::fromQtUrl(QUrl::fromLocalFile(qtPath)), url);
        }
    }
}

// No two names of the table look alike, and every shown name reads back as the name it shows.
TEST(FileNameBytes, NoTwoNamesLookAlike)
{
    QHash<QString, QByteArray> seen;
    for (const Name& name : names) {
        const QString shown = FileNameBytes::displayed(FileNameBytes::toText(name.bytes));
        EXPECT_FALSE(seen.contains(shown)) << shown.toStdString();
        seen.insert(shown, name.bytes);
        EXPECT_EQ(
            FileNameBytes::fromText(FileNameBytes::edited(FileNameBytes::toText("other"), shown)),
            QString(shown).toUtf8())
            << "a name typed afresh is its text";
    }
}

// Typed text is written as its UTF-8; an edit keeps the bytes of what it left alone.
TEST(FileNameBytes, TypedTextIsTextAndAnEditKeepsWhatItLeft)
{
    EXPECT_EQ(FileNameBytes::fromText(FileNameBytes::typed(QStringLiteral(u"a\uEF80\uEFFF"))),
              QByteArray("a\xEE\xBE\x80\xEE\xBF\xBF"));
    EXPECT_EQ(FileNameBytes::typed(QStringLiteral(u"caf\u00E9")), QStringLiteral(u"caf\u00E9"));

    struct Case {
        const char* label;
        QByteArray name;
        QString shown;
        QByteArray written;
    };
    const Case cases[] = {
        {"a letter before a byte", "caf\xE9.txt", "xcaf\\xE9.txt", "xcaf\xE9.txt"},
        {"a letter after it", "caf\xE9.txt", "caf\\xE9x.txt", "caf\xE9x.txt"},
        {"the extension changed", "caf\xE9.txt", "caf\\xE9.md", "caf\xE9.md"},
        {"a byte cut", "caf\xE9\xE8", "caf\\xE8", "caf\xE8"},
        {"an escape cut into", "caf\xE9.txt", "caf\\xE.txt", "caf\\xE.txt"},
        {"an escape typed", "a.txt", "a\\xE9.txt", "a\\xE9.txt"},
        {"the literal name kept", "caf\\xE9.txt", "xcaf\\\\xE9.txt", "xcaf\\xE9.txt"},
        {"a backslash typed", "ab", "a\\b", "a\\b"},
        {"carried code points typed", "caf\xE9", QString::fromUtf8("caf\\xE9\xEE\xBE\x80"),
         "caf\xE9\xEE\xBE\x80"},
        {"a run of bytes replaced", "\xFF\xFE\xFD", QString::fromUtf8("\xC3\xA9"), "\xC3\xA9"},
        {"nothing changed", "caf\xE9", "caf\\xE9", "caf\xE9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            FileNameBytes::fromText(FileNameBytes::edited(FileNameBytes::toText(c.name), c.shown)),
            c.written)
            << c.label;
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
