/*
 * Turns the text of an FTP listing into entries. `parseList` cuts the text into lines, tries the
 * Unix form and then the DOS form on each, and sorts the result; `parseNameList` reads plain name
 * listings and keeps the server's order. A line that fits no form, or whose name `RemoteEntryName`
 * refuses, is skipped without an error. Fields are views into the caller's text until an entry
 * copies its name.
 */
#include "Infrastructure/RemoteFileSystem/FTPListingParser.h"

#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

#include "Infrastructure/RemoteFileSystem/RemoteListingOrder.h"

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Splits at single spaces into at most `count` fields; runs of spaces between the leading fields
// count as one separator and the last field is the rest of the line after the one space that ends
// the field before it.
QList<QStringView> splitFields(QStringView line, int count)
{
    QList<QStringView> fields;
    qsizetype pos = 0;
    // Leaves the last field to the code below. With a count of 3, "a  b   c d" gives "a", "b" and
    // "  c d": only one space after "b" is consumed, so a name keeps its leading spaces.
    while (pos < line.size() && fields.size() < count - 1) {
        while (pos < line.size() && line[pos] == u' ')
            ++pos;
        if (pos >= line.size())
            break;
        qsizetype end = pos;
        while (end < line.size() && line[end] != u' ')
            ++end;
        fields.append(line.sliced(pos, end - pos));
        pos = end + 1;
    }
    // `pos` is one past the end when the last field reached the end of the line, so the size test
    // must come before `sliced`. Callers then see fewer fields than they asked for and reject the
    // line.
    if (fields.size() == count - 1 && pos <= line.size() && pos > 0 && line[pos - 1] == u' ') {
        const QStringView rest = line.sliced(pos);
        if (!rest.isEmpty())
            fields.append(rest);
    }
    return fields;
}

// Decimal with one optional leading sign and nothing else.
std::optional<qint64> readDecimal(QStringView text)
{
    bool ok = false;
    // `toLongLong` accepts surrounding blanks, so the next test refuses them: "42" is read, "42 "
    // is not. A number too large for 64 bits clears `ok`.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    return value;
}

// A "\r\n" pair counts as one break. Blank lines are passed on as empty views, which the line
// parsers reject, and a break at the very end adds no further line: "a\r\nb\n" gives "a" and "b".
template <typename LineHandler> void forEachLine(QStringView text, LineHandler handle)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool breaks = c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
                            || c == QChar(0x2028) || c == QChar(0x2029);
        if (!breaks)
            continue;
        handle(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        handle(text.sliced(start));
}

} // namespace

namespace FTPListingParser {

QString joinPath(const QString& parentPath, const QString& name)
{
    // Avoids a double slash below the root: "/" and "a" give "/a", "/pub" and "a" give "/pub/a".
    if (parentPath.endsWith(u'/'))
        return parentPath + name;
    return parentPath + u'/' + name;
}

std::optional<RemoteFileEntry> parseUnixListLine(QStringView line, const QString& parentPath)
{
    line = trimSpacesAndTabs(line);
    if (line.isEmpty())
        return std::nullopt;
    const QChar type = line.front();
    // Also drops summary lines such as "total 12".
    if (type != u'd' && type != u'-' && type != u'l')
        return std::nullopt;
    // "-rw-r--r-- 1 u g 42 Jan 5 10:00 my file.txt" puts 42 in field 4 and "my file.txt", with its
    // space, in field 8.
    const QList<QStringView> fields = splitFields(line, 9);
    if (fields.size() < 9)
        return std::nullopt;
    QStringView name = fields[8];
    if (type == u'l') {
        // For "docs -> /srv/docs" only "docs" is kept. A link is not marked as a directory,
        // whatever it points to.
        const qsizetype arrow = name.indexOf(u" -> ");
        if (arrow >= 0)
            name = name.first(arrow);
    }
    if (!RemoteEntryName::isAcceptable(name))
        return std::nullopt;
    RemoteFileEntry entry;
    entry.name = name.toString();
    entry.path = joinPath(parentPath, entry.name);
    entry.isDirectory = type == u'd';
    if (!entry.isDirectory)
        entry.size = readDecimal(fields[4]).value_or(0);
    return entry;
}

std::optional<RemoteFileEntry> parseDosListLine(QStringView line, const QString& parentPath)
{
    line = trimSpacesAndTabs(line);
    if (line.isEmpty() || !line.front().isNumber())
        return std::nullopt;
    // "01-15-24 10:30AM <DIR> My Docs" gives the date, the time, "<DIR>" and "My Docs".
    const QList<QStringView> fields = splitFields(line, 4);
    if (fields.size() != 4)
        return std::nullopt;
    const QList<QStringView> dateParts = fields[0].split(u'-');
    if (dateParts.size() != 3 || std::any_of(dateParts.begin(), dateParts.end(), [](QStringView p) {
            return p.isEmpty();
        }))
        return std::nullopt;
    const QStringView time = fields[1];
    // The test for a colon comes first and also proves that `time` is not empty, which `front()`
    // needs.
    if (!time.contains(u':')
        || !(time.endsWith(u"AM") || time.endsWith(u"PM") || time.front().isNumber()))
        return std::nullopt;
    // Servers pad the size column; the name starts after that padding, so names that truly begin
    // with spaces cannot be told apart in this form and lose them.
    const QStringView name = fields[3].trimmed();
    if (!RemoteEntryName::isAcceptable(name))
        return std::nullopt;
    RemoteFileEntry entry;
    entry.name = name.toString();
    entry.path = joinPath(parentPath, entry.name);
    // A size that cannot be read stays absent here, whereas the Unix form turns it into 0.
    if (fields[2] == u"<DIR>")
        entry.isDirectory = true;
    else
        entry.size = readDecimal(fields[2]);
    return entry;
}

std::optional<RemoteFileEntry> parseListLine(QStringView line, const QString& parentPath)
{
    // The order does not change the result: a Unix line starts with "d", "-" or "l", a DOS line
    // with a digit or other number character, so no line fits both.
    if (auto entry = parseUnixListLine(line, parentPath))
        return entry;
    return parseDosListLine(line, parentPath);
}

QList<RemoteFileEntry> parseList(QStringView text, const QString& parentPath)
{
    QList<RemoteFileEntry> entries;
    forEachLine(text, [&](QStringView line) {
        if (auto entry = parseListLine(line, parentPath))
            entries.append(std::move(*entry));
    });
    RemoteListingOrder::sortStandard(entries);
    return entries;
}

std::optional<RemoteFileEntry> parseNameLine(QStringView line, const QString& parentPath)
{
    QStringView trimmed = line.trimmed();
    // Some listings mark folders with a slash: "pub/docs//" is cut to "pub/docs". The size test
    // keeps a lone "/", which is rejected next.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed.isEmpty() || trimmed == u"/")
        return std::nullopt;
    // Without a slash `lastIndexOf` gives -1, so the slice starts at 0 and takes the whole text.
    // Any folder part is dropped, and the path is built from `parentPath` instead.
    const QStringView name = trimmed.sliced(trimmed.lastIndexOf(u'/') + 1);
    if (!RemoteEntryName::isAcceptable(name))
        return std::nullopt;
    // A name listing tells neither type nor size, so both keep the defaults of `RemoteFileEntry`.
    RemoteFileEntry entry;
    entry.name = name.toString();
    entry.path = joinPath(parentPath, entry.name);
    return entry;
}

QList<RemoteFileEntry> parseNameList(QStringView text, const QString& parentPath)
{
    QList<RemoteFileEntry> entries;
    forEachLine(text, [&](QStringView line) {
        if (auto entry = parseNameLine(line, parentPath))
            entries.append(std::move(*entry));
    });
    return entries;
}

} // namespace FTPListingParser
