#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Uninstaller/ApplicationOrigin.h"
#include "Infrastructure/FileSystem/LauncherEntry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>

namespace {

using Category = ApplicationDeleterCandidate::Category;

constexpr int entryLimit = 50000;
constexpr int checkInterval = 2048;
constexpr qint64 timeLimitMs = 1500;

int rank(Category category)
{
    switch (category) {
    case Category::application:
        return 0;
    case Category::preferences:
        return 1;
    case Category::applicationSupport:
        return 2;
    case Category::container:
        return 3;
    case Category::groupContainer:
        return 4;
    case Category::caches:
        return 5;
    case Category::logs:
        return 6;
    case Category::savedState:
        return 7;
    case Category::httpStorages:
        return 8;
    case Category::webKit:
        return 9;
    case Category::cookies:
        return 10;
    case Category::launchAgent:
        return 11;
    }
    return 12;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

struct Identity {
    std::optional<QString> applicationID;
    QStringList names;
    // What the sheet calls the application.
    QString displayName;
};

// Labels that start reverse-DNS ids: as a name they would match every id under them.
bool isTopLabel(const QString& name)
{
    static const QStringList labels{QStringLiteral("org"), QStringLiteral("com"),
                                    QStringLiteral("net"), QStringLiteral("io"),
                                    QStringLiteral("de"),  QStringLiteral("app"),
                                    QStringLiteral("dev"), QStringLiteral("edu"),
                                    QStringLiteral("gov"), QStringLiteral("info")};
    return labels.contains(name.toLower());
}

// What the XDG base folders hold for the desktop itself, and programs that only start other
// programs: a launcher named after one of them ("fonts.desktop", "Exec=python3 ...") must never
// offer the desktop's own folders as its leftovers.
bool isDesktopFolderName(const QString& name)
{
    static const QSet<QString> names{
        // data
        QStringLiteral("applications"), QStringLiteral("applications-merged"),
        QStringLiteral("backgrounds"), QStringLiteral("desktop-directories"),
        QStringLiteral("flatpak"), QStringLiteral("fonts"), QStringLiteral("gvfs-metadata"),
        QStringLiteral("icons"), QStringLiteral("keyrings"), QStringLiteral("mime"),
        QStringLiteral("recently-used"), QStringLiteral("recently-used.xbel"),
        QStringLiteral("sounds"), QStringLiteral("themes"), QStringLiteral("trash"),
        QStringLiteral("xorg"),
        // config
        QStringLiteral("autostart"), QStringLiteral("dconf"), QStringLiteral("dbus-1"),
        QStringLiteral("environment.d"), QStringLiteral("fontconfig"), QStringLiteral("gtk-2.0"),
        QStringLiteral("gtk-3.0"), QStringLiteral("gtk-4.0"), QStringLiteral("menus"),
        QStringLiteral("mimeapps"), QStringLiteral("mimeapps.list"), QStringLiteral("pulse"),
        QStringLiteral("systemd"), QStringLiteral("user-dirs"), QStringLiteral("user-dirs.dirs"),
        QStringLiteral("user-dirs.locale"),
        // cache and state
        QStringLiteral("thumbnails"), QStringLiteral("mesa_shader_cache"),
        QStringLiteral("sessions"),
        // words for a place, not a program
        QStringLiteral("desktop"), QStringLiteral("local"), QStringLiteral("share"),
        QStringLiteral("config"), QStringLiteral("cache"), QStringLiteral("state"),
        QStringLiteral("data"),
        // programs that run other programs
        QStringLiteral("bash"), QStringLiteral("java"), QStringLiteral("node"),
        QStringLiteral("perl"), QStringLiteral("python"), QStringLiteral("python3"),
        QStringLiteral("wine"), QStringLiteral("snap"), QStringLiteral("appimage-run"),
        QStringLiteral("xdg-open")};
    return names.contains(name.toLower());
}

// An id becomes part of a path ("~/.var/app/<id>"): it must be exactly one harmless component.
bool isSafeComponent(const QString& id)
{
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(QChar(0)) && id != u"."
           && id != u"..";
}

// Whether a text may match leftovers: long enough to name one program and naming none of the
// desktop's own folders.
bool isUsableNeedle(const QString& text)
{
    return text.size() >= 3 && !isTopLabel(text) && !isDesktopFolderName(text);
}

// The name programs use for their data: the program of an Exec line without its folder.
QString programName(const QString& exec)
{
    const QString program = QFileInfo(LauncherEntry::program(exec)).fileName();
    return program == u"flatpak" ? QString() : program;
}

// A desktop entry's id is its file name without ".desktop"; its names are the untranslated
// Name, the program of its Exec line and its StartupWMClass. An AppImage has no id; its names
// are its file name without the extension and that name's part before a version or
// architecture ("Tool-1.2-x86_64" gives "Tool"), and the names of its own launchers.
Identity readIdentity(const QFileInfo& app, const QStringList& ownLaunchers)
{
    const QString stem = app.completeBaseName();
    Identity identity{std::nullopt, {stem}, stem};
    const auto addLauncher = [&identity](const LauncherEntry& entry) {
        identity.names << entry.name << programName(entry.exec) << entry.windowClass;
        if (!entry.displayName.isEmpty())
            identity.displayName = entry.displayName;
    };
    if (app.suffix().compare(u"desktop", Qt::CaseInsensitive) != 0) {
        const QString base = stem.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
        if (base != stem)
            identity.names << base;
        for (const QString& launcher : ownLaunchers) {
            if (const std::optional<LauncherEntry> entry = LauncherEntry::read(launcher))
                addLauncher(*entry);
        }
        return identity;
    }
    if (isSafeComponent(stem))
        identity.applicationID = stem;
    identity.names.clear();
    if (const std::optional<LauncherEntry> entry = LauncherEntry::read(app.filePath()))
        addLauncher(*entry);
    if (identity.names.isEmpty() || identity.names.first().isEmpty())
        identity.names.prepend(stem);
    return identity;
}

// The entries of a folder by their names' bytes, in the text form; none when it cannot be read.
QList<QByteArray> entryNames(const QString& folder)
{
    try {
        return DirectoryEntries::names(FileNameBytes::fromText(folder));
    } catch (const std::exception&) {
        return {};
    }
}

// The launchers in this user's applications folder that start `appImage`, as desktop
// integration tools write one for each AppImage they integrate.
QStringList launchersOf(const QString& appImage, const ApplicationDataFolders& folders)
{
    constexpr int launcherLimit = 5000;
    const QString target = FileStatus::canonical(appImage);
    QStringList found;
    QStringList pending{folders.applications()};
    int seen = 0;
    while (!pending.isEmpty() && seen < launcherLimit) {
        const QString folder = pending.takeFirst();
        for (const QByteArray& name : entryNames(folder)) {
            const QString path = folder + u'/' + FileNameBytes::toText(name);
            const std::optional<struct stat> item = FileStatus::followed(path);
            if (item && S_ISDIR(item->st_mode)) {
                pending << path;
                continue;
            }
            if (!name.endsWith(".desktop") || !item || !S_ISREG(item->st_mode)
                || ++seen > launcherLimit)
                continue;
            const std::optional<LauncherEntry> entry = LauncherEntry::read(path);
            if (!entry
                || ApplicationOrigin::of(path, folders).kind
                       != ApplicationOrigin::Kind::userLauncher)
                continue;
            for (const QString& command : {entry->exec, entry->tryExec}) {
                // The entry's text names the program by its UTF-8.
                const QString program = FileNameBytes::typed(LauncherEntry::program(command));
                if (QDir::isAbsolutePath(program) && FileStatus::canonical(program) == target) {
                    found << path;
                    break;
                }
            }
        }
    }
    found.sort();
    return found;
}

bool isFolder(const QString& path)
{
    const std::optional<struct stat> info = FileStatus::of(path);
    return info && S_ISDIR(info->st_mode);
}

// The entries of the folder that are not hidden, by name; a name's bytes kept in its text form.
QStringList visibleChildren(const QString& folder)
{
    if (!isFolder(folder))
        return {};
    QStringList children;
    for (const QByteArray& name : entryNames(folder)) {
        if (!name.startsWith('.'))
            children << FileNameBytes::toText(name);
    }
    children.sort();
    return children;
}

} // namespace

ApplicationDeleterScanner& ApplicationDeleterScanner::shared()
{
    static ApplicationDeleterScanner scanner(ApplicationDataFolders::current());
    return scanner;
}

ApplicationDeleterScanner::ApplicationDeleterScanner(ApplicationDataFolders folders)
    : m_folders(std::move(folders))
    , m_worker(QStringLiteral("co.quenby.Tessaplume.appDeleter"))
{
}

QFuture<ApplicationOrigin> ApplicationDeleterScanner::origin(const QUrl& appURL)
{
    return m_worker.async(
        [this, appURL] { return ApplicationOrigin::of(appURL.toLocalFile(), m_folders); });
}

QFuture<QList<ApplicationDeleterCandidate>>
ApplicationDeleterScanner::scan(const QUrl& appURL,
                                std::shared_ptr<TransferCancellation> cancellation)
{
    return m_worker.async([this, appURL, cancellation] { return scanNow(appURL, cancellation); });
}

QStringList ApplicationDeleterScanner::makeNeedles(const std::optional<QString>& applicationID,
                                                   const QStringList& names)
{
    QStringList needles;
    if (applicationID && isSafeComponent(*applicationID) && isUsableNeedle(*applicationID))
        needles << *applicationID;
    for (const QString& name : names) {
        if (isUsableNeedle(name) && !needles.contains(name))
            needles << name;
    }
    return needles;
}

bool ApplicationDeleterScanner::childMatches(const QString& childName, const QStringList& needles,
                                             const std::optional<QString>& fileExtension)
{
    if (fileExtension) {
        const qsizetype dot = childName.lastIndexOf(u'.');
        if (dot <= 0 || childName.mid(dot + 1) != *fileExtension)
            return false;
        const QString stem = childName.left(dot);
        return std::any_of(needles.cbegin(), needles.cend(), [&](const QString& needle) {
            return stem.compare(needle, Qt::CaseInsensitive) == 0;
        });
    }
    const QString lowered = childName.toLower();
    return std::any_of(needles.cbegin(), needles.cend(), [&](const QString& needle) {
        const QString loweredNeedle = needle.toLower();
        return lowered == loweredNeedle || lowered.startsWith(loweredNeedle + u'.');
    });
}

qint64
ApplicationDeleterScanner::directorySize(const QString& path,
                                         const std::shared_ptr<TransferCancellation>& cancellation)
{
    const QByteArray root = FileNameBytes::fromText(path);
    struct stat info {};
    if (::lstat(root.constData(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return S_ISREG(info.st_mode) ? qint64(info.st_blocks) * 512 : 0;
    QElapsedTimer clock;
    clock.start();
    // Every entry below, hidden ones included, by the names' bytes; links are not followed.
    QList<QByteArray> pending{root};
    qint64 total = 0;
    int counted = 0;
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        QList<QByteArray> names;
        try {
            names = DirectoryEntries::names(folder);
        } catch (const std::exception&) {
            continue;
        }
        for (const QByteArray& name : std::as_const(names)) {
            if (counted == entryLimit)
                return total;
            ++counted;
            if (counted % checkInterval == 0
                && ((cancellation && cancellation->flag()) || clock.elapsed() > timeLimitMs))
                return total;
            const QByteArray entry = DirectoryEntries::join(folder, name);
            struct stat child {};
            if (::lstat(entry.constData(), &child) != 0)
                continue;
            if (S_ISDIR(child.st_mode))
                pending << entry;
            else if (S_ISREG(child.st_mode))
                total += qint64(child.st_blocks) * 512;
        }
    }
    return total;
}

QList<ApplicationDeleterCandidate>
ApplicationDeleterScanner::scanNow(const QUrl& appURL,
                                   const std::shared_ptr<TransferCancellation>& cancellation) const
{
    const QFileInfo app(appURL.toLocalFile());
    const ApplicationOrigin origin = ApplicationOrigin::of(app.filePath(), m_folders);
    if (!origin.isRemovable())
        return {};
    const QStringList ownLaunchers = origin.kind == ApplicationOrigin::Kind::appImage
                                         ? launchersOf(app.filePath(), m_folders)
                                         : QStringList();

    const Identity identity = readIdentity(app, ownLaunchers);
    QStringList names;
    for (const QString& name : identity.names) {
        const QString trimmed = trimmedBlanks(name);
        if (!trimmed.isEmpty() && !names.contains(trimmed))
            names << trimmed;
    }
    const auto candidate = [&](const QString& path, Category category, bool checked) {
        const QUrl url = QUrl::fromLocalFile(path);
        return ApplicationDeleterCandidate{
            url, url, category, directorySize(path, cancellation), checked, {}};
    };
    const auto application = [&](const QString& path, const QString& name) {
        ApplicationDeleterCandidate found = candidate(path, Category::application, true);
        found.name = name;
        return found;
    };

    // A launcher that stands in for an installed program's goes alone: what the program keeps
    // in the user's folders is still the installed program's.
    if (!origin.ownsItsData())
        return {application(app.filePath(), identity.displayName)};

    QList<ApplicationDeleterCandidate> leftovers;
    QStringList idNeedles = makeNeedles(identity.applicationID, {});
    QStringList nameNeedles = makeNeedles(std::nullopt, names);
    nameNeedles.removeAll(identity.applicationID.value_or(QString()));
    const struct {
        const QString& folder;
        Category category;
        std::optional<QString> extension;
    } table[] = {
        {m_folders.config, Category::preferences, std::nullopt},
        {m_folders.data, Category::applicationSupport, std::nullopt},
        {m_folders.cache, Category::caches, std::nullopt},
        {m_folders.state, Category::logs, std::nullopt},
        {m_folders.autostart, Category::launchAgent, QStringLiteral("desktop")},
    };
    if (!idNeedles.isEmpty()) {
        const QString sandbox = QDir(m_folders.sandboxes).filePath(idNeedles.first());
        if (QFileInfo(sandbox).absolutePath() == QDir::cleanPath(m_folders.sandboxes)
            && FileStatus::exists(sandbox))
            leftovers << candidate(sandbox, Category::container, true);
    }
    for (const auto& row : table) {
        for (const QString& child : visibleChildren(row.folder)) {
            const QString path = QDir(row.folder).filePath(child);
            // The desktop's own folders (autostart inside config, applications inside data) are
            // never a leftover, whatever a needle says.
            if (path == m_folders.autostart || path == appURL.toLocalFile()
                || isDesktopFolderName(child)
                || QFileInfo(path).absolutePath() != QDir::cleanPath(row.folder))
                continue;
            if (childMatches(child, idNeedles, row.extension))
                leftovers << candidate(path, row.category, true);
            else if (childMatches(child, nameNeedles, row.extension))
                leftovers << candidate(path, row.category, false);
        }
    }
    std::stable_sort(
        leftovers.begin(), leftovers.end(),
        [](const ApplicationDeleterCandidate& a, const ApplicationDeleterCandidate& b) {
            if (rank(a.category) != rank(b.category))
                return rank(a.category) < rank(b.category);
            return a.sizeBytes > b.sizeBytes;
        });

    QStringList categories;
    for (const ApplicationDeleterCandidate& leftover : std::as_const(leftovers))
        categories << rawName(leftover.category);
    AppLog::info(LogCategory::general,
                 QStringLiteral("AppDeleter scan: %1 → %2 associated [%3]")
                     .arg(identity.applicationID.value_or(QStringLiteral("nil")))
                     .arg(leftovers.size())
                     .arg(categories.join(u',')));

    QList<ApplicationDeleterCandidate> result{application(app.filePath(), identity.displayName)};
    for (const QString& launcher : ownLaunchers) {
        const std::optional<LauncherEntry> entry = LauncherEntry::read(launcher);
        result << application(launcher, entry && !entry->displayName.isEmpty()
                                            ? entry->displayName
                                            : QFileInfo(launcher).completeBaseName());
    }
    result << leftovers;
    return result;
}
