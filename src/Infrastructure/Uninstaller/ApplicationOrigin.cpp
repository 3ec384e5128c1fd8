#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/FileSystem/LauncherEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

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
    const QString canonical = FileStatus::canonical(folder);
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
    // By the path's bytes: an AppImage named "F\xE4ncy.AppImage" is the user's as much as any.
    const QString real = FileStatus::canonical(path);
    if (real.isEmpty())
        return {};
    const std::optional<struct stat> status = FileStatus::followed(real);
    if (!status || !S_ISREG(status->st_mode))
        return {};
    const bool ownedByUser = status->st_uid == ::getuid();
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

// Whether a launcher of the same file name (the same place below "applications") is installed
// for everyone or exported by Flatpak.
bool shadowsAnInstalledLauncher(const QString& realPath, const ApplicationDataFolders& folders)
{
    const QString relative = QDir(realFolder(folders.applications())).relativeFilePath(realPath);
    QStringList folderList{QDir(folders.data).filePath(QStringLiteral("flatpak/exports/share"))};
    folderList << folders.systemData;
    for (const QString& data : std::as_const(folderList)) {
        if (FileStatus::exists(QDir(data).filePath(QStringLiteral("applications/") + relative)))
            return true;
    }
    return false;
}

// Whether the program the launcher starts is the user's own: it lies in the home folder or is
// an AppImage the user owns, or it is installed nowhere (found neither at its path nor on the
// PATH), so that nothing installed stands behind what it left. Only a look-up of files: no
// package database is asked, so a slow or missing one never holds the check up.
bool startsOwnProgram(const LauncherEntry& entry, const ApplicationDataFolders& folders)
{
    // The entry's text names the program by its UTF-8, as does the path Qt finds on PATH.
    const QString program = FileNameBytes::typed(
        LauncherEntry::program(entry.exec.isEmpty() ? entry.tryExec : entry.exec));
    if (program.isEmpty())
        return true;
    const QString found = QDir::isAbsolutePath(program)
                              ? program
                              : FileNameBytes::typed(QStandardPaths::findExecutable(program));
    const QString real = found.isEmpty() ? QString() : FileStatus::canonical(found);
    if (real.isEmpty())
        return true;
    return isBelow(real, realFolder(folders.home)) || place(real, folders).kind == Kind::appImage;
}

} // namespace

ApplicationOrigin ApplicationOrigin::of(const QString& path, const ApplicationDataFolders& folders)
{
    const Place found = place(path, folders);
    if (found.kind == Kind::none || found.kind == Kind::appImage)
        return {found.kind, {}, {}};
    const std::optional<LauncherEntry> entry = LauncherEntry::read(found.realPath);
    const QString name = entry ? entry->displayName : QString();
    if (found.kind == Kind::userLauncher) {
        if (!entry || !entry->flatpakID.isEmpty()
            || shadowsAnInstalledLauncher(found.realPath, folders)
            || !startsOwnProgram(*entry, folders))
            return {Kind::launcherOverride, {}, name};
        return {Kind::userLauncher, {}, name};
    }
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
