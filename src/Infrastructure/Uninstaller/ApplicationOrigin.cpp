#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include "Infrastructure/Uninstaller/LauncherEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ApplicationOrigin::Kind;

bool isBelow(const QString& path, const QString& folder)
{
    const QString root = QDir::cleanPath(folder);
    return !root.isEmpty() && path.startsWith(root + u'/');
}

// A folder as it really is, so that a launcher reached through a linked folder is judged by its
// real place.
QString realFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

bool isFlatpakExport(const QString& path)
{
    return path.contains(QLatin1StringView("/flatpak/exports/share/applications/"));
}

// Flatpak ids are reverse-DNS names of letters, digits, "_" and "-".
bool isFlatpakID(const QString& id)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)+$"));
    return id.size() <= 255 && pattern.match(id).hasMatch();
}

struct Place {
    Kind kind = Kind::none;
    QString realPath;
};

// The kind by place and owner alone; a Flatpak export may still hide in a system folder.
Place place(const QString& path, const ApplicationDataFolders& folders)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return {};
    struct stat status {};
    if (::stat(QFile::encodeName(real).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const bool ownedByUser = status.st_uid == ::getuid();
    const QString suffix = QFileInfo(real).suffix();
    if (suffix.compare(u"appimage", Qt::CaseInsensitive) == 0)
        return {ownedByUser ? Kind::appImage : Kind::none, real};
    if (suffix != u"desktop")
        return {};
    if (isFlatpakExport(real))
        return {Kind::flatpakLauncher, real};
    if (isBelow(real, realFolder(folders.applications())))
        return {ownedByUser ? Kind::userLauncher : Kind::none, real};
    for (const QString& system : folders.systemData) {
        if (isBelow(real, realFolder(QDir(system).filePath(QStringLiteral("applications")))))
            return {Kind::systemLauncher, real};
    }
    return {};
}

} // namespace

ApplicationOrigin ApplicationOrigin::of(const QString& path, const ApplicationDataFolders& folders)
{
    const Place found = place(path, folders);
    if (found.kind == Kind::none || found.kind == Kind::appImage)
        return {found.kind, {}, {}};
    const std::optional<LauncherEntry> entry = LauncherEntry::read(found.realPath);
    const QString name = entry ? entry->displayName : QString();
    QString flatpakID = entry ? entry->flatpakID : QString();
    if (flatpakID.isEmpty() && found.kind != Kind::flatpakLauncher)
        return {found.kind, {}, name};
    if (flatpakID.isEmpty())
        flatpakID = QFileInfo(found.realPath).completeBaseName();
    return {Kind::flatpakLauncher, isFlatpakID(flatpakID) ? flatpakID : QString(), name};
}

bool ApplicationOrigin::isApplication(const QString& path, const ApplicationDataFolders& folders)
{
    return place(path, folders).kind != Kind::none;
}
