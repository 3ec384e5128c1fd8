#include "Features/FileList/ViewModels/FileTableCellText.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>

namespace FileTableCellText {

QString missing()
{
    return L10n::text("--");
}

QString byteCount(qint64 bytes)
{
    return DataSizeText::format(bytes);
}

namespace {

// The folder as shown: the home folder as "~", a name that is not text escaped as in the list.
QString abbreviatedFolder(const QString& parent)
{
    const QString home = QDir::homePath();
    if (parent == home)
        return QStringLiteral("~");
    if (parent.startsWith(home + u'/'))
        return FileNameBytes::displayed(u'~' + parent.mid(home.size()));
    return FileNameBytes::displayed(parent);
}

} // namespace

QString folder(const FileItem& item)
{
    return abbreviatedFolder(QFileInfo(item.url().toLocalFile()).path());
}

QString originalFolder(const FileItem& item)
{
    const std::optional<QString>& original = item.trashOriginalPath();
    return original ? abbreviatedFolder(QFileInfo(*original).path()) : QString();
}

QString date(const QDateTime& value)
{
    const QLocale locale;
    const QDateTime local = value.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' '
           + locale.toString(local.time(), QLocale::ShortFormat);
}

QString kind(const FileItem& item)
{
    if (item.contentType) {
        // One description per content type: a folder of thousands of files has a handful.
        static QHash<QString, QString> descriptions;
        auto found = descriptions.constFind(*item.contentType);
        if (found == descriptions.cend()) {
            static const QMimeDatabase database;
            const QMimeType type = database.mimeTypeForName(*item.contentType);
            found =
                descriptions.insert(*item.contentType, type.isValid() ? type.comment() : QString());
        }
        if (!found->isEmpty())
            return *found;
    }
    return item.isDirectory ? QStringLiteral("Folder") : QStringLiteral("File");
}

QString size(const FileItem& item)
{
    return item.size ? byteCount(*item.size) : missing();
}

QString nameToolTip(const FileItem& item)
{
    // A launcher shows the Name it gives itself; the tip tells the file that holds it.
    const QString shown = item.displayedFileName();
    if (!item.hasNameThatIsNotText())
        return !shown.contains(QLatin1String("\\\\"))
                   ? shown
                   : L10n::format(QStringLiteral("filelist.name.escaped_backslash %@"), {shown});
    return L10n::format(QStringLiteral("filelist.name.not_utf8 %@"), {shown});
}

QString text(const FileItem& item, FileListColumn column)
{
    switch (column) {
    case FileListColumn::name:
        return item.displayName();
    case FileListColumn::size:
        return size(item);
    case FileListColumn::kind:
        return kind(item);
    case FileListColumn::tags:
        return {};
    case FileListColumn::originalLocation:
        return originalFolder(item);
    case FileListColumn::modified:
    case FileListColumn::created:
    case FileListColumn::lastUsed:
    case FileListColumn::dateAdded:
    case FileListColumn::dateDeleted: {
        const std::optional<QDateTime>& value = item.date(column);
        return value ? date(*value) : missing();
    }
    }
    return {};
}

} // namespace FileTableCellText
