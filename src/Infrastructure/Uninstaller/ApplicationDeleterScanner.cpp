#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include "Infrastructure/Logging/AppLog.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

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

// An id becomes part of a path ("~/.var/app/<id>"): it must be exactly one harmless component.
bool isSafeComponent(const QString& id)
{
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(QChar(0)) && id != u"."
           && id != u"..";
}

// The program an Exec line starts, without its folder: the name programs use for their data.
QString programName(const QString& exec)
{
    const QStringList words = QProcess::splitCommand(exec);
    for (const QString& word : words) {
        if (word == u"env" || word.endsWith(u"/env")
            || (word.contains(u'=') && !word.contains(u'/')))
            continue;
        const QString program = QFileInfo(word).fileName();
        return program == u"flatpak" ? QString() : program;
    }
    return {};
}

// A desktop entry's id is its file name without ".desktop"; its names are the untranslated
// Name, the program of its Exec line and its StartupWMClass. An AppImage has no id; its names
// are its file name without the extension and that name's part before a version or
// architecture ("Tool-1.2-x86_64" gives "Tool").
Identity readIdentity(const QFileInfo& app)
{
    const QString stem = app.completeBaseName();
    Identity identity{std::nullopt, {stem}};
    if (app.suffix().compare(u"desktop", Qt::CaseInsensitive) != 0) {
        const QString base = stem.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
        if (base != stem)
            identity.names << base;
        return identity;
    }
    if (isSafeComponent(stem))
        identity.applicationID = stem;
    QFile file(app.filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return identity;
    QTextStream lines(&file);
    bool inEntry = false;
    QString exec;
    QString name = stem;
    QString windowClass;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        if (line.startsWith(u"Name="))
            name = line.mid(5);
        else if (line.startsWith(u"Exec="))
            exec = line.mid(5);
        else if (line.startsWith(u"StartupWMClass="))
            windowClass = line.mid(15);
    }
    identity.names = {name, programName(exec), windowClass};
    return identity;
}

qint64 allocatedSize(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return S_ISREG(info.st_mode) ? qint64(info.st_blocks) * 512 : 0;
}

bool isFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// The item itself, a symbolic link included, whatever it points at.
bool existsItself(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QStringList visibleChildren(const QString& folder)
{
    if (!isFolder(folder))
        return {};
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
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
    if (applicationID && isSafeComponent(*applicationID))
        needles << *applicationID;
    for (const QString& name : names) {
        if (name.size() >= 3 && !isTopLabel(name) && !needles.contains(name))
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
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return S_ISREG(info.st_mode) ? qint64(info.st_blocks) * 512 : 0;
    QElapsedTimer clock;
    clock.start();
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    qint64 total = 0;
    int counted = 0;
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (counted == entryLimit)
            break;
        ++counted;
        if (counted % checkInterval == 0
            && ((cancellation && cancellation->flag()) || clock.elapsed() > timeLimitMs))
            break;
        total += allocatedSize(entry);
    }
    return total;
}

QList<ApplicationDeleterCandidate>
ApplicationDeleterScanner::scanNow(const QUrl& appURL,
                                   const std::shared_ptr<TransferCancellation>& cancellation) const
{
    const QFileInfo app(appURL.toLocalFile());
    const QString extension = app.suffix().toLower();
    const bool isDesktopEntry = extension == u"desktop" && app.isFile();
    const bool isAppImage = extension == u"appimage" && app.isFile();
    if (!isDesktopEntry && !isAppImage)
        return {};

    const Identity identity = readIdentity(app);
    QStringList names;
    for (const QString& name : identity.names) {
        const QString trimmed = trimmedBlanks(name);
        if (!trimmed.isEmpty() && !names.contains(trimmed))
            names << trimmed;
    }
    const auto candidate = [&](const QString& path, Category category, bool checked) {
        const QUrl url = QUrl::fromLocalFile(path);
        return ApplicationDeleterCandidate{url, url, category, directorySize(path, cancellation),
                                           checked};
    };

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
            && existsItself(sandbox))
            leftovers << candidate(sandbox, Category::container, true);
    }
    for (const auto& row : table) {
        for (const QString& child : visibleChildren(row.folder)) {
            const QString path = QDir(row.folder).filePath(child);
            // The autostart folder lies inside the config folder; it is not a leftover itself.
            if (path == m_folders.autostart || path == appURL.toLocalFile()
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

    QList<ApplicationDeleterCandidate> result{
        candidate(app.filePath(), Category::application, true)};
    result << leftovers;
    return result;
}
