/*
 * Implements the record of one listed file: its URL, its shown and sorted names, its rarely set
 * fields and the rules for tags and application folders. The URL lives either whole in
 * `m_location` or split into folder and file name, and a null `m_fileName` tells the two forms
 * apart, so the URL functions branch on it. Rare fields sit in a shared immutable block that
 * getters read through `extras()` and setters replace through `editExtras`. Copies of an item may
 * share that block, so it is replaced and never changed in place.
 */
#include "Domain/Models/FileItem.h"

#include "Domain/Models/StandardTag.h"
#include "Domain/Support/FileNameBytes.h"

#include <QHashFunctions>

// The function-local static gives the returned reference something that lives until the program
// ends; the two functions below work alike.
const QString& FileItem::downloadingStatusNotDownloaded()
{
    static const QString text = QStringLiteral("NSURLUbiquitousItemDownloadingStatusNotDownloaded");
    return text;
}

const QString& FileItem::downloadingStatusDownloaded()
{
    static const QString text = QStringLiteral("NSURLUbiquitousItemDownloadingStatusDownloaded");
    return text;
}

const QString& FileItem::downloadingStatusCurrent()
{
    static const QString text = QStringLiteral("NSURLUbiquitousItemDownloadingStatusCurrent");
    return text;
}

namespace {

// Joined as QUrl::fromLocalFile joins a local path, so a listed item's URL equals the one made
// from its whole path.
QUrl joined(const QUrl& folder, const QString& fileName)
{
    // Decoded here and set back in decoded mode, so a percent sign in a name stays literal:
    // "/home/a" and "b%20c" give the path "/home/a/b%20c", not a name with a space.
    const QString folderPath = folder.path(QUrl::FullyDecoded);
    const bool separated = folderPath.endsWith(u'/');
    QString path;
    path.reserve(folderPath.size() + (separated ? 0 : 1) + fileName.size());
    path.append(folderPath);
    if (!separated)
        path.append(u'/');
    path.append(fileName);
    // Copying the folder's URL keeps its scheme, host, query and fragment; only the path is
    // replaced.
    QUrl url = folder;
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

} // namespace

QUrl FileItem::url() const
{
    return m_fileName.isNull() ? m_location : joined(m_location, m_fileName);
}

void FileItem::setUrl(const QUrl& url)
{
    m_location = url;
    // Must be a null string, since null is what marks `m_location` as the whole URL.
    m_fileName = QString();
}

void FileItem::setUrl(const QUrl& folder, const QString& fileName)
{
    // A local path decodes without loss, and a single component is the last one of the joined
    // URL: what hasSameUrl and urlFileName rely on.
    if (folder.isLocalFile() && !fileName.isEmpty() && !fileName.contains(u'/')) {
        // The name is not empty here, hence not null, so the split form is recognised later.
        m_location = folder;
        m_fileName = fileName;
    } else {
        setUrl(joined(folder, fileName));
    }
}

bool FileItem::hasSameUrl(const FileItem& other) const
{
    // Both items are split, so different names settle it without building a URL. Equal names with
    // unequal folders do not: "/a" and "/a/" are different folder URLs yet join to the same one,
    // so that case falls through to the full comparison.
    if (!m_fileName.isNull() && !other.m_fileName.isNull()) {
        if (m_fileName != other.m_fileName)
            return false;
        if (m_location == other.m_location)
            return true;
    }
    return url() == other.url();
}

QString FileItem::urlFileName() const
{
    return m_fileName.isNull() ? m_location.fileName() : m_fileName;
}

QString FileItem::localPath() const
{
    if (m_fileName.isNull())
        return localPath(m_location);
    // Joins strings only when the folder is a plain local URL; otherwise the whole URL is built
    // and put to the same test. The check for a final slash keeps "/" and "etc" from becoming
    // "//etc".
    const QString folderPath = localPath(m_location);
    if (folderPath.isNull())
        return localPath(url());
    // As `joined` builds the path, which the URL then decodes back unchanged.
    return folderPath.endsWith(u'/') ? folderPath + m_fileName
                                     : folderPath + u'/' + m_fileName;
}

QString FileItem::localPath(const QUrl& url)
{
    // A path can stand for the URL only when nothing else tells URLs apart: two that differ just
    // in host, query or fragment must not end up as the same path.
    if (!url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    return url.toLocalFile();
}

QString FileItem::displayedFileName() const
{
    return FileNameBytes::displayed(name);
}

// Picks the launcher's name first, then the name from before trashing, then `name`. `sortName`
// follows the same order but returns the raw text, so keep the two in step.
QString FileItem::displayName() const
{
    // Typed text of the entry's own: shown as it is, not as a name's bytes.
    const std::optional<LauncherAppearance>& appearance = launcher();
    if (appearance)
        return appearance->name;
    const QString& trashed = extras().trashOriginalName;
    return FileNameBytes::displayed(trashed.isEmpty() ? name : trashed);
}

const QString& FileItem::sortName() const
{
    const std::optional<LauncherAppearance>& appearance = launcher();
    if (appearance)
        return appearance->name;
    const QString& trashed = extras().trashOriginalName;
    return trashed.isEmpty() ? name : trashed;
}

bool FileItem::hasNameThatIsNotText() const
{
    return !FileNameBytes::isText(name);
}

// Falls back to one shared empty block, so getters can return references even when the item has
// none. A reference from a getter may dangle once a setter runs on the same item, because the
// setter can release the block it points into.
const FileItemExtras& FileItem::extras() const
{
    static const FileItemExtras none;
    return m_extras ? *m_extras : none;
}

template <typename Edit> void FileItem::editExtras(Edit edit)
{
    // Edits a private copy, so other items sharing the old block keep their values. A result equal
    // to the default is dropped, which brings the pointer back to null once the last rare field is
    // cleared.
    FileItemExtras changed = extras();
    edit(changed);
    if (changed == FileItemExtras())
        m_extras.reset();
    else
        m_extras = std::make_shared<const FileItemExtras>(std::move(changed));
}

void FileItem::setTagNames(QStringList names)
{
    editExtras([&](FileItemExtras& fields) { fields.tagNames = std::move(names); });
}

void FileItem::setTagColorIndices(QList<int> indices)
{
    editExtras([&](FileItemExtras& fields) { fields.tagColorIndices = std::move(indices); });
}

void FileItem::setHasCustomIcon(bool value)
{
    editExtras([&](FileItemExtras& fields) { fields.hasCustomIcon = value; });
}

void FileItem::setDownloadingStatusRaw(std::optional<QString> status)
{
    editExtras([&](FileItemExtras& fields) { fields.downloadingStatusRaw = std::move(status); });
}

void FileItem::setAliasTargetIsDirectory(std::optional<bool> value)
{
    editExtras([&](FileItemExtras& fields) { fields.aliasTargetIsDirectory = value; });
}

void FileItem::setResolvedAliasTargetPath(std::optional<QString> path)
{
    editExtras([&](FileItemExtras& fields) { fields.resolvedAliasTargetPath = std::move(path); });
}

void FileItem::setTrashOriginalPath(std::optional<QString> path)
{
    editExtras([&](FileItemExtras& fields) {
        // The name is taken before the path is moved from; swapping the two lines would read an
        // emptied string. "/home/a/x.txt" gives "x.txt", while an absent path or one ending in "/"
        // gives an empty name, and the views fall back to `name`.
        fields.trashOriginalName = path ? path->section(u'/', -1) : QString();
        fields.trashOriginalPath = std::move(path);
    });
}

void FileItem::setTrashDeletionDate(std::optional<QDateTime> date)
{
    editExtras([&](FileItemExtras& fields) { fields.trashDeletionDate = std::move(date); });
}

void FileItem::setLauncher(std::optional<LauncherAppearance> appearance)
{
    editExtras([&](FileItemExtras& fields) { fields.launcher = std::move(appearance); });
}

bool FileItem::isCloudOnly() const
{
    // An absent status compares unequal to the text, so an item whose status is unknown does not
    // count as cloud-only.
    return isUbiquitous && downloadingStatusRaw() == downloadingStatusNotDownloaded();
}

QList<int> FileItem::coloredTagIndices() const
{
    QList<int> colored;
    for (int index : tagColorIndices()) {
        if (index >= 1)
            colored.append(index);
    }
    return colored;
}

bool FileItem::isApplicationBundle() const
{
    // In the split form the bare file name is enough, since only the last component is examined.
    return isApplicationBundle(contentType, isDirectory,
                               m_fileName.isNull() ? m_location.path() : m_fileName);
}

bool FileItem::isApplicationBundle(const std::optional<QString>& contentType, bool isDirectory,
                                   const QString& path)
{
    // The MIME database knows no application-bundle folder type; AppImages and desktop entries
    // are single files and must not send a trashed file to the uninstaller.
    Q_UNUSED(contentType);
    if (!isDirectory)
        return false;
    QStringView trimmed(path);
    // Trailing slashes would leave an empty last component. "/Apps/Foo.app/" becomes
    // "/Apps/Foo.app", whose last part "Foo.app" has its dot at 3 and the extension "app"; ".app"
    // has it at 0 and is refused.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QStringView last = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    if (dot <= 0)
        return false;
    return last.mid(dot + 1).compare(u"app", Qt::CaseInsensitive) == 0;
}

// "Red\n6" gives {"Red", 6}, and an entry without a line feed is all name with colour 0. Negative
// numbers are kept as they are; `coloredTagIndices` filters them out later.
FileItem::TagEntry FileItem::parseTagEntry(const QString& entry)
{
    const qsizetype newline = entry.indexOf(u'\n');
    if (newline < 0)
        return {entry, 0};
    const QString remainder = entry.mid(newline + 1).trimmed();
    // Optional sign then digits only: toInt alone would also take blanks inside the text.
    bool digitsOnly = !remainder.isEmpty();
    for (qsizetype i = 0; i < remainder.size() && digitsOnly; ++i) {
        const QChar c = remainder.at(i);
        // A sign counts only in first place and with something after it, so "+" alone yields 0, as
        // does "3 4".
        const bool sign = i == 0 && (c == u'+' || c == u'-') && remainder.size() > 1;
        digitsOnly = sign || (c >= u'0' && c <= u'9');
    }
    bool ok = false;
    // `ok` turns false when the digits overflow an int, and the index then becomes 0.
    const int index = digitsOnly ? remainder.toInt(&ok, 10) : 0;
    return {entry.left(newline), ok ? index : 0};
}

QList<int> FileItem::colorIndices(const QList<TagEntry>& entries)
{
    QList<int> indices;
    indices.reserve(entries.size());
    // Appends one index per entry, so the result stays parallel to the tag names.
    for (const TagEntry& entry : entries)
        indices.append(StandardTag::colorIndex(entry.first).value_or(entry.second));
    return indices;
}

bool FileItem::customIconFlag(const QByteArray& finderInfo)
{
    if (finderInfo.size() < 10)
        return false;
    return (static_cast<unsigned char>(finderInfo.at(8)) & 0x04) != 0;
}

bool operator==(const FileItem& a, const FileItem& b)
{
    // The URL test comes first because differing names end it cheaply. A change to only a field
    // left out, such as the launcher or the trash path, leaves two items equal.
    return a.hasSameUrl(b) && a.tagNames() == b.tagNames()
           && a.tagColorIndices() == b.tagColorIndices() && a.hasCustomIcon() == b.hasCustomIcon()
           && a.size == b.size && a.modificationDate == b.modificationDate
           && a.isUbiquitous == b.isUbiquitous
           && a.downloadingStatusRaw() == b.downloadingStatusRaw() && a.isAlias == b.isAlias
           && a.aliasTargetIsDirectory() == b.aliasTargetIsDirectory();
}

size_t qHash(const FileItem& item, size_t seed) noexcept
{
    // Equal items have equal URLs and so the same file name. Items of one name in different
    // folders collide and are told apart by `==`.
    return qHash(item.urlFileName(), seed);
}

const std::optional<QDateTime>& FileItem::date(FileListColumn column) const
{
    // Static, because the function returns a reference and needs an absent date that outlives the
    // call.
    static const std::optional<QDateTime> none;
    switch (column) {
    case FileListColumn::modified:
        return modificationDate;
    case FileListColumn::created:
        return creationDate;
    case FileListColumn::lastUsed:
        return accessDate;
    case FileListColumn::dateAdded:
        return addedDate;
    case FileListColumn::dateDeleted:
        return trashDeletionDate();
    default:
        return none;
    }
}
