#include "Infrastructure/Search/ContentTypeTree.h"

#include "Domain/Models/FileItem.h"
#include "Infrastructure/FileSystem/FileNameContentTypes.h"

#include <QHash>
#include <QMimeDatabase>

namespace {

bool startsWith(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

bool isOneOf(const QSet<QString>& names, std::initializer_list<const char*> candidates)
{
    for (const char* candidate : candidates) {
        if (names.contains(QLatin1String(candidate)))
            return true;
    }
    return false;
}

// The uniform identifiers of the kinds a search offers that a MIME type (with its ancestors)
// belongs to.
void addKinds(QSet<QString>& tree, const QString& mime)
{
    const auto add = [&](const char* identifier) { tree.insert(QLatin1String(identifier)); };
    if (startsWith(mime, "image/"))
        add("public.image");
    if (startsWith(mime, "video/"))
        add("public.movie");
    if (startsWith(mime, "audio/"))
        add("public.audio");
    if (tree.contains(QStringLiteral("application/pdf")))
        add("com.adobe.pdf");
    if (tree.contains(QStringLiteral("text/plain")))
        add("public.text");
    if (isOneOf(tree, {"application/rtf", "text/rtf"}))
        add("public.rtf");
    if (tree.contains(QStringLiteral("application/msword")))
        add("com.microsoft.word.doc");
    if (tree.contains(QStringLiteral(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document")))
        add("org.openxmlformats.wordprocessingml.document");
    if (isOneOf(tree, {"application/vnd.apple.pages", "application/x-iwork-pages-sffpages"}))
        add("com.apple.iwork.pages.pages");
    if (tree.contains(QStringLiteral("application/vnd.oasis.opendocument.text")))
        add("org.oasis-open.opendocument.text");
    if (mime.contains(QLatin1String("spreadsheet")) || mime.contains(QLatin1String("ms-excel"))
        || isOneOf(tree, {"text/csv", "application/vnd.apple.numbers"}))
        add("public.spreadsheet");
    if (mime.contains(QLatin1String("presentation")) || mime.contains(QLatin1String("powerpoint"))
        || tree.contains(QStringLiteral("application/vnd.apple.keynote")))
        add("public.presentation");
    if (tree.contains(QStringLiteral("application/x-desktop")))
        add("com.apple.application");
    if (isOneOf(tree, {"application/zip", "application/x-tar", "application/gzip",
                       "application/x-compressed-tar", "application/x-bzip2", "application/x-xz",
                       "application/x-7z-compressed", "application/vnd.rar", "application/x-rar",
                       "application/x-zstd", "application/x-archive"}))
        add("public.archive");
}

QSet<QString> treeOfFile(const QString& mime)
{
    static thread_local QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(mime);
    QSet<QString> tree{mime, QStringLiteral("public.item"), QStringLiteral("public.data")};
    for (const QString& name : type.allAncestors())
        tree.insert(name);
    for (const QString& name : type.aliases())
        tree.insert(name);
    addKinds(tree, mime);
    return tree;
}

QSet<QString> treeOfFolder(bool isApplication)
{
    QSet<QString> tree{QStringLiteral("public.item"), QStringLiteral("public.folder"),
                       QStringLiteral("public.directory"), QStringLiteral("inode/directory")};
    if (isApplication) {
        tree.insert(QStringLiteral("public.package"));
        tree.insert(QStringLiteral("com.apple.application"));
        tree.insert(QStringLiteral("com.apple.application-bundle"));
    }
    return tree;
}

} // namespace

const QSet<QString>& ContentTypeTree::forItem(const QString& fileName, bool isDirectory)
{
    if (isDirectory) {
        static const QSet<QString> folder = treeOfFolder(false);
        static const QSet<QString> application = treeOfFolder(true);
        return FileItem::isApplicationBundle(std::nullopt, true, fileName) ? application : folder;
    }
    static thread_local QHash<QString, QSet<QString>> cache;
    const QString mime = FileNameContentTypes::forFileName(fileName);
    auto found = cache.find(mime);
    if (found == cache.end())
        found = cache.insert(mime, treeOfFile(mime));
    return *found;
}

std::optional<QString> ContentTypeTree::declaredType(const QString& extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    static thread_local QMimeDatabase database;
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty() || types.first().name().startsWith(QLatin1String("inode/")))
        return std::nullopt;
    return types.first().name();
}
