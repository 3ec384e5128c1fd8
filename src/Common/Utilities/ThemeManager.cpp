/*
 * Keeps named looks on disk, a JSON file with a picture folder of the same name beside it, and
 * moves them to and from the live settings in UserDefaults. Previewing and confirming read a theme
 * and write it into the defaults; saving captures the defaults and writes them out. Import and
 * seeding unpack a bundle into a temporary folder and place the result as a new theme. A hidden
 * snapshot records the look last confirmed or saved, and comparing with it shows unsaved changes.
 * Live pictures sit in two stores, which are swept after the live keys or the preview baseline
 * have settled.
 */
#include "Common/Utilities/ThemeManager.h"

#include "Common/Utilities/ThemeNaming.h"
#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/JsonDecodingError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/ThemeSettingsDefaults.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Update/AppBundleInfo.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

using ThemeError = ThemeManager::ThemeError;

const QString currentNameKey = QStringLiteral("themeCurrentName");
// Holds the build whose seeding has run to its end; seedBundledThemesIfNeeded does nothing while
// it equals the present build.
const QString seededBuildKey = QStringLiteral("themesSeededBuild");
// The themes that seeding created, so a later build replaces only those.
const QString seededNamesKey = QStringLiteral("themesSeededNames");

// Depends on the order of ThemeSettings::imageKeys(): the key at index 0 belongs to the toolbar
// store, and whatever else is passed goes to the sidebar store.
BackgroundImageStore& storeFor(const QString& imageKey)
{
    return imageKey == ThemeSettings::imageKeys().at(0) ? BackgroundImageStore::toolbar()
                                                        : BackgroundImageStore::sidebar();
}

// Gives a fresh name inside the same folder, so the later rename into place stays on one file
// system. The leading dot hides it, and as it does not end in ".json", reload passes over it if it
// is left behind.
QString hiddenSibling(const QString& folder)
{
    return folder + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces)
           + QStringLiteral(".tptmp");
}

// Removes a file, or a folder with its content; a link is removed itself, never followed.
void removeItem(const QString& path)
{
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder would count as a folder without the second
    // test, and the content of its target would be deleted.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void writeFileNew(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // NewOnly makes the open itself fail when the file exists, with no gap between a check and the
    // creation. The later look at the path just picks the error case.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw FileSystemError(QFileInfo::exists(path) ? FileSystemError::Case::alreadyExists
                                                      : FileSystemError::Case::other,
                              path);
    // Flushing brings a full disk to light here and not at close, where it would go unnoticed. A
    // partly written file is removed before the throw.
    if (file.write(data) != data.size() || !file.flush()) {
        file.remove();
        throw FileSystemError(FileSystemError::Case::other, path);
    }
}

// Gives an already finished future that carries the error, so callers of exportTheme and
// importTheme meet early failures in the same way as those from the background work.
template <typename T> QFuture<T> failedFuture(const std::exception_ptr& error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

QString defaultImportName()
{
    return L10n::text("settings.theme.import.default_name");
}

// `base` + " (n)", cut so that the whole stays within a name's length.
QString numberedName(const QString& base, int n)
{
    // The limit counts UTF-8 bytes, so the suffix is measured in bytes too. For n = 2 the suffix "
    // (2)" takes 4, leaving maxNameBytes - 4 for the base; the number is thus kept whole and the
    // base gives way.
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    return ThemeNaming::truncatedToBytes(base, ThemeNaming::maxNameBytes - suffix.toUtf8().size())
           + suffix;
}

// Whether the two files hold the same bytes; false when either cannot be read.
bool sameContent(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    return a.readAll() == b.readAll();
}

// From here on seeding treats the name as the user's. A missing list reads as an empty one, and
// the defaults are written just when the name was in it.
void forgetSeededName(UserDefaults& defaults, const QString& name)
{
    QStringList seeded = defaults.object(seededNamesKey).value_or(QVariant()).toStringList();
    if (seeded.removeAll(name) > 0)
        defaults.set(seededNamesKey, seeded);
}

} // namespace

ThemeManager::ThemeError::ThemeError(Case errorCase)
    : m_case(errorCase)
{
}

QString ThemeManager::ThemeError::localizationKey() const
{
    switch (m_case) {
    case Case::emptyName:
        return QStringLiteral("settings.theme.error.empty");
    case Case::reservedName:
        return QStringLiteral("settings.theme.error.reserved");
    case Case::duplicateName:
        return QStringLiteral("settings.theme.error.duplicate");
    case Case::notFound:
        return QStringLiteral("settings.theme.error.not_found");
    case Case::invalidBundle:
        return QStringLiteral("settings.theme.error.invalid_bundle");
    case Case::unsupportedVersion:
        return QStringLiteral("settings.theme.error.unsupported_version");
    case Case::exportFailed:
        return QStringLiteral("settings.theme.error.export_failed");
    }
    return {};
}

QString ThemeManager::ThemeError::description() const
{
    // Indexed by the numeric value of the case, so the order here must match the declaration of
    // Case; a new case needs its name at the same position.
    static const char* names[] = {"emptyName",     "reservedName",       "duplicateName",
                                  "notFound",      "invalidBundle",      "unsupportedVersion",
                                  "exportFailed"};
    return QString::fromLatin1(names[int(m_case)]);
}

ThemeManager& ThemeManager::shared()
{
    return forDefaults(UserDefaults::standard());
}

// The manager is made a child of its defaults object. That makes it findable here, gives one
// manager to one defaults object, and ends its life together with the defaults it refers to.
ThemeManager& ThemeManager::forDefaults(UserDefaults& defaults)
{
    if (auto* existing = defaults.findChild<ThemeManager*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new ThemeManager(defaults, &defaults);
}

QString ThemeManager::shippedThemesFolder()
{
    // The environment variable wins over both folders. Next comes the share folder beside the
    // program's own folder, so a program in /usr/bin looks under /usr/share; without it, the
    // Themes folder next to the program is returned, whether or not it exists.
    const QString configured = qEnvironmentVariable("TESSAPLUME_THEMES_DIR");
    if (!configured.isEmpty())
        return configured;
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString installed = programDir + QStringLiteral("/../share/tessaplume/Themes");
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return programDir + QStringLiteral("/Themes");
}

ThemeManager::ThemeManager(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // The name must be loaded before a file is read: readTheme hands a damaged file to
    // keepDamaged, which compares it with this name to decide whether the current theme is lost.
    m_currentThemeName = m_defaults.string(currentNameKey);
    m_appliedSettings = loadLatestHiddenSnapshot();
    reload();
    // A damaged current theme is told at start, not when the user next picks a theme.
    if (!m_currentThemeName.isEmpty())
        readTheme(m_currentThemeName);
}

QString ThemeManager::themesDir()
{
    const QString path = AppFolders::applicationSupport() + QStringLiteral("/themes");
    // Made on each call, so a themes folder that was removed while the program runs is there again
    // at its next use.
    QDir().mkpath(path);
    return path;
}

// Turns a name into its pair of paths: "Night" gives Night.json and the folder Night in the themes
// folder. An unsafe name gives no paths, so callers must test the result before they touch the
// disk.
std::optional<ThemeManager::ThemePaths> ThemeManager::pathsFor(const QString& name)
{
    if (!ThemeNaming::isSafeName(name))
        return std::nullopt;
    const QString dir = themesDir();
    return ThemePaths{dir + QLatin1Char('/') + name + QStringLiteral(".json"),
                      dir + QLatin1Char('/') + name};
}

bool ThemeManager::hasUnsavedChanges() const
{
    // Without a snapshot there is nothing to compare with, and the look counts as unchanged. The
    // live settings are captured anew on each call.
    return m_appliedSettings && ThemeSettingsDefaults::capture(m_defaults) != *m_appliedSettings;
}

// Rebuilds the list from the files on disk. The signal tells of changed names and order alone:
// overwriting a theme's content leaves the list equal and emits nothing.
void ThemeManager::reload()
{
    QStringList names;
    const auto entries = QDir(themesDir()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        if (!fileName.endsWith(QLatin1String(".json")) || entry.isSymLink() || !entry.isFile())
            continue;
        // Cuts the 5 characters of ".json", so "Night.json" becomes "Night". Names with the
        // reserved prefix are the hidden snapshots and stay out of the list.
        const QString name = fileName.chopped(5);
        if (name.startsWith(ThemeNaming::reservedPrefix) || !ThemeNaming::isSafeName(name))
            continue;
        names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that the collator ranks as equal, such as two that differ in case alone, keep the
    // order of the listing, as the sort is stable.
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    if (names == m_themeNames)
        return;
    m_themeNames = names;
    emit themeNamesChanged();
}

// An unsafe name, a missing file and one that cannot be opened give nothing and change nothing. A
// file that opens but does not decode is also moved aside, so this read can change the theme list
// and the current name.
std::optional<ThemeSettings> ThemeManager::readTheme(const QString& name)
{
    const auto paths = pathsFor(name);
    if (!paths)
        return std::nullopt;
    QFile file(paths->json);
    if (!QFileInfo(paths->json).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        QStringList rejected;
        // checked() drops the settings it rejects and reports them, so one bad value costs that
        // setting and not the whole theme.
        ThemeSettings settings = ThemeSettings::fromJson(file.readAll()).checked(&rejected);
        if (!rejected.isEmpty())
            AppLog::notice(LogCategory::general, QStringLiteral("Theme ") + name
                                                     + QStringLiteral(": ignoring settings ")
                                                     + rejected.join(QStringLiteral(", ")));
        return settings;
    } catch (const JsonDecodingError& error) {
        // Closed first, because keepDamaged moves this very file.
        file.close();
        keepDamaged(name, paths->json, error.description());
        return std::nullopt;
    }
}

void ThemeManager::keepDamaged(const QString& name, const QString& filePath, const QString& reason)
{
    // The file has to be moved before reload runs below, or its name would be listed again. An
    // empty result means it could not be moved.
    const QString aside = DamagedFile::moveAside(filePath);
    AppLog::error(LogCategory::general,
                  QStringLiteral("theme file ") + filePath + QStringLiteral(" unreadable (")
                      + reason + QStringLiteral("), ")
                      + (aside.isEmpty() ? QStringLiteral("could not be moved aside")
                                         : QStringLiteral("kept as ") + aside)
                      + QStringLiteral("; the default theme is used"));
    if (name == m_currentThemeName)
        setCurrentThemeName(QString());
    reload();
    DamagedStateNotices::shared().addKept(QStringLiteral("settings.theme.damaged %@"), filePath,
                                          aside);
}

void ThemeManager::preview(const QString& name)
{
    const auto settings = readTheme(name);
    if (!settings)
        return;
    // Captured at the first preview alone. When the user looks at theme A and then at B, the
    // baseline still holds the look from before A, and that is what revertPreviewIfNeeded brings
    // back.
    if (!m_previewBaseline)
        m_previewBaseline = ThemeSettingsDefaults::capture(m_defaults);
    // Dereferenced without a test, as readTheme has returned settings and does so just for names
    // that have paths.
    applyLive(*settings, pathsFor(name)->folder);
}

void ThemeManager::confirmApply(const QString& name)
{
    const auto settings = readTheme(name);
    if (!settings)
        return;
    // The order matters: the snapshot captures the live settings, so they must be applied first,
    // and the baseline is dropped before the sweep, which would otherwise spare its pictures.
    applyLive(*settings, pathsFor(name)->folder);
    setCurrentThemeName(name);
    m_previewBaseline.reset();
    writeHiddenSnapshot();
    garbageCollectStoreImages();
}

void ThemeManager::revertPreviewIfNeeded()
{
    if (!m_previewBaseline)
        return;
    // Taken out and cleared in one step, so the sweep at the end spares just the restored pictures
    // and a second call does nothing.
    const ThemeSettings baseline = *std::exchange(m_previewBaseline, std::nullopt);
    ThemeSettingsDefaults::applyScalars(baseline, m_defaults);
    // Setting the names is enough, with no copying: garbageCollectStoreImages has spared the
    // baseline's pictures in the stores for as long as the baseline was set.
    for (const QString& key : ThemeSettings::imageKeys())
        m_defaults.set(key, baseline.images.value(key));
    garbageCollectStoreImages();
}

QString ThemeManager::saveNewTheme(const QString& typedName)
{
    return saveTheme(typedName, false);
}

QString ThemeManager::saveToTheme(const QString& typedName)
{
    return saveTheme(typedName, true);
}

// Shared by both ways of saving and returns the cleaned name, which may differ from the typed one.
// Checks come first, then the write; as writeTheme throws on failure, the current name, the
// baseline and the snapshot change just after a successful write.
QString ThemeManager::saveTheme(const QString& typedName, bool overwriting)
{
    const QString name = ThemeNaming::cleanedTypedName(typedName);
    if (name.isEmpty())
        throw ThemeError(ThemeError::Case::emptyName);
    // "." and "..", hidden names and control characters would address other files.
    if (name.startsWith(ThemeNaming::reservedPrefix) || !ThemeNaming::isSafeName(name))
        throw ThemeError(ThemeError::Case::reservedName);
    // Overwriting goes by the listed names, so a file that reload leaves out, such as a link,
    // cannot be picked as the target.
    if (overwriting && !m_themeNames.contains(name))
        throw ThemeError(ThemeError::Case::notFound);
    // The disk is asked as well as the list, since a leftover folder or a file added after the
    // last reload also blocks a new theme.
    if (!overwriting && (m_themeNames.contains(name) || nameTaken(name)))
        throw ThemeError(ThemeError::Case::duplicateName);
    writeTheme(name);
    // The user's own now: a later build's seeding must not replace it.
    forgetSeededName(m_defaults, name);
    setCurrentThemeName(name);
    m_previewBaseline.reset();
    writeHiddenSnapshot();
    reload();
    garbageCollectStoreImages();
    return name;
}

// Writes the live settings under a name, both for the user's themes and for the hidden snapshot.
// An existing theme of that name is replaced, so callers must have settled before whether that is
// wanted.
void ThemeManager::writeTheme(const QString& base)
{
    const auto paths = pathsFor(base);
    if (!paths)
        throw ThemeError(ThemeError::Case::reservedName);
    ThemeSettings settings = ThemeSettingsDefaults::capture(m_defaults);
    const QString dir = themesDir();

    // Everything is written under hidden sibling names first and swapped in at the end, so a
    // failure leaves the earlier theme whole.
    const QString stagingFolder = hiddenSibling(dir);
    const QString stagingFile = hiddenSibling(dir);
    const QString oldFolder = hiddenSibling(dir);
    // Leaves oldFolder out on purpose: once the swap has begun, it may hold the sole copy of the
    // earlier theme's pictures.
    const auto cleanUp = [&] {
        removeItem(stagingFolder);
        QFile::remove(stagingFile);
    };
    if (!QDir().mkdir(stagingFolder))
        throw FileSystemError(FileSystemError::Case::other, stagingFolder);
    try {
        for (const QString& key : ThemeSettings::imageKeys()) {
            const QString filename = settings.images.value(key);
            if (filename.isEmpty())
                continue;
            const QString source = storeFor(key).directoryPath() + QLatin1Char('/') + filename;
            // A picture that is missing or whose name does not fit the store is left out and the
            // theme is saved without it. A failed copy of a picture that does exist ends the save.
            if (!ThemeSettings::isStoreImageName(key, filename) || !QFileInfo(source).isFile()) {
                AppLog::notice(LogCategory::general,
                               QStringLiteral("Theme save: no picture for ") + key);
                settings.images.insert(key, QString());
                continue;
            }
            if (!QFile::copy(source, stagingFolder + QLatin1Char('/') + filename)) {
                AppLog::notice(LogCategory::general, QStringLiteral("Theme image copy failed for ")
                                                         + filename);
                throw FileSystemError(FileSystemError::Case::other, source);
            }
        }
        // Written after the loop, because the loop blanks the names of the pictures that were left
        // out, and the file must not name them.
        writeFileNew(stagingFile, settings.toJson());
    } catch (...) {
        cleanUp();
        throw;
    }

    const bool hadFolder = QFileInfo::exists(paths->folder);
    // The swap starts here: the old folder steps aside, the new one takes its name, then the new
    // JSON file replaces the old. Up to that last rename each step can be undone.
    if (hadFolder && !QDir().rename(paths->folder, oldFolder)) {
        cleanUp();
        throw FileSystemError(FileSystemError::Case::other, paths->folder);
    }
    const auto restore = [&] {
        if (hadFolder)
            QDir().rename(oldFolder, paths->folder);
    };
    if (!QDir().rename(stagingFolder, paths->folder)) {
        restore();
        cleanUp();
        throw FileSystemError(FileSystemError::Case::other, paths->folder);
    }
    // On POSIX systems std::rename replaces an existing file in one step, while QDir::rename
    // refuses a target that exists. Readers thus find either the old JSON file or the new one.
    if (std::rename(QFile::encodeName(stagingFile).constData(),
                    QFile::encodeName(paths->json).constData())
        != 0) {
        // Saved at once, since the clean-up calls below may overwrite errno.
        const int code = errno;
        // The new folder has to go first, because it occupies the name to which restore moves the
        // old one back.
        removeItem(paths->folder);
        restore();
        cleanUp();
        throw FileSystemError::fromErrno(code, paths->json);
    }
    if (hadFolder)
        removeItem(oldFolder);
}

void ThemeManager::applyLive(const ThemeSettings& settings, const QString& imageSourceDir)
{
    // Plain values go in first, then the pictures one key at a time; a picture that cannot be
    // installed leaves its key as it was and does not stop the others.
    ThemeSettingsDefaults::applyScalars(settings, m_defaults);
    for (const QString& key : ThemeSettings::imageKeys())
        installImage(settings.images.value(key), imageSourceDir, key);
}

void ThemeManager::installImage(const QString& filename, const QString& themeDir,
                                const QString& key)
{
    // A theme without a picture for this key clears the live one, so nothing is carried over from
    // the look before.
    if (filename.isEmpty()) {
        m_defaults.set(key, QString());
        return;
    }
    // The name is tested before it is joined to the folder path. The key is set just after the
    // store has taken the picture, so whoever reacts to the key finds the file there.
    if (ThemeSettings::isStoreImageName(key, filename)
        && storeFor(key).adoptImage(themeDir + QLatin1Char('/') + filename, filename)) {
        m_defaults.set(key, filename);
        return;
    }
    AppLog::error(LogCategory::general,
                  QStringLiteral("Theme image install failed, leaving key unchanged: ") + filename
                      + QStringLiteral(" [") + key + QLatin1Char(']'));
}

// Replaces the record of the look last confirmed or saved. Earlier snapshots are removed first,
// both files and folders, so that they do not pile up with each save.
void ThemeManager::writeHiddenSnapshot()
{
    const QString dir = themesDir();
    const auto entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(ThemeNaming::reservedPrefix))
            removeItem(entry.absoluteFilePath());
    }
    try {
        // The name ends in the current time in seconds, by which loadLatestHiddenSnapshot finds
        // the newest. A failure is logged and goes no further, as the theme itself has already
        // been applied or saved.
        writeTheme(ThemeNaming::reservedPrefix
                   + QString::number(QDateTime::currentSecsSinceEpoch()));
    } catch (const std::exception& error) {
        AppLog::notice(LogCategory::general,
                       QStringLiteral("Theme snapshot failed: ") + QString::fromUtf8(error.what()));
    }
    // Set even when the file could not be written, so hasUnsavedChanges works for the rest of this
    // run. The settings are captured from the defaults, since a picture that failed to install
    // makes them differ from the theme.
    setAppliedSettings(ThemeSettingsDefaults::capture(m_defaults));
}

std::optional<ThemeSettings> ThemeManager::loadLatestHiddenSnapshot()
{
    QStringList snapshots;
    const auto entries = QDir(themesDir()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(ThemeNaming::reservedPrefix)
            && entry.fileName().endsWith(QLatin1String(".json")))
            snapshots.append(entry.fileName().chopped(5));
    }
    if (snapshots.isEmpty())
        return std::nullopt;
    // Sorting the text in descending order puts the newest first, because present-day times in
    // seconds have the same number of digits: 1700000005 comes before 1700000001.
    std::sort(snapshots.begin(), snapshots.end(), std::greater<>());
    return readTheme(snapshots.first());
}

void ThemeManager::garbageCollectStoreImages()
{
    for (const QString& key : ThemeSettings::imageKeys()) {
        // Spares the live picture and, during a preview, the one to go back to. Sweeping a store
        // without the baseline would leave revertPreviewIfNeeded with a name whose file is gone.
        QSet<QString> spared{m_defaults.string(key)};
        if (m_previewBaseline && !m_previewBaseline->images.value(key).isEmpty())
            spared.insert(m_previewBaseline->images.value(key));
        storeFor(key).removeAllExcept(spared);
    }
}

void ThemeManager::deleteTheme(const QString& name)
{
    const auto paths = pathsFor(name);
    if (!paths)
        return;
    if (QFileInfo(paths->json).isFile())
        QFile::remove(paths->json);
    removeItem(paths->folder);
    // Once forgotten, the name is free for seeding again, so a later build that ships this theme
    // puts it back.
    forgetSeededName(m_defaults, name);
    // Clears the name alone; the look on screen stays, and the sweep below spares the pictures
    // that the live keys still name.
    if (m_currentThemeName == name)
        setCurrentThemeName(QString());
    reload();
    garbageCollectStoreImages();
}

void ThemeManager::setCurrentThemeName(const QString& name)
{
    // Stored before the signal goes out, so a listener that reads the defaults sees the new name.
    // The signal is left out when the name is unchanged.
    m_defaults.set(currentNameKey, name);
    if (m_currentThemeName == name)
        return;
    m_currentThemeName = name;
    emit currentThemeNameChanged();
}

void ThemeManager::setAppliedSettings(const std::optional<ThemeSettings>& settings)
{
    if (m_appliedSettings == settings)
        return;
    m_appliedSettings = settings;
    emit appliedSettingsChanged();
}

// Counts an unsafe name as taken, so it is not offered. Besides the list it looks at the disk, and
// it asks for a link separately because exists() follows links and denies one whose target is
// gone.
bool ThemeManager::nameTaken(const QString& name) const
{
    const auto paths = pathsFor(name);
    return !paths || m_themeNames.contains(name) || QFileInfo::exists(paths->json)
           || QFileInfo(paths->folder).exists() || QFileInfo(paths->folder).isSymLink();
}

QString ThemeManager::uniqueThemeName(const QString& base) const
{
    // An unusable base gives way to the default name before numbering starts: nameTaken calls
    // unsafe names taken, so the search below could not rely on reaching a free one.
    const QString candidate = base.isEmpty() || base.startsWith(ThemeNaming::reservedPrefix)
                                      || !ThemeNaming::isSafeName(base)
                                  ? defaultImportName()
                                  : base;
    if (!nameTaken(candidate))
        return candidate;
    for (int n = 2;; ++n) {
        // Numbers the candidate itself and not the last try: with "Night" and "Night (2)" taken,
        // the result is "Night (3)".
        const QString numbered = numberedName(candidate, n);
        if (!nameTaken(numbered))
            return numbered;
    }
}

bool ThemeManager::holdsBundle(const QString& name,
                               const ThemeBundleArchiver::ImportResult& bundle) const
{
    const auto paths = pathsFor(name);
    if (!paths || !QFileInfo(paths->json).isFile() || QFileInfo(paths->json).isSymLink())
        return false;
    QFile file(paths->json);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ThemeSettings saved;
    try {
        // Decoded here and not through readTheme, since this is just a question about a candidate:
        // a damaged file means no match and is not moved aside.
        saved = ThemeSettings::fromJson(file.readAll()).checked();
    } catch (const JsonDecodingError&) {
        return false;
    }
    // Each reading of a bundle names its pictures afresh: they are the same by their bytes.
    ThemeSettings shipped = bundle.settings;
    for (const QString& key : ThemeSettings::imageKeys()) {
        // Taking the picture names out of both sides lets the final comparison cover the remaining
        // settings, while the pictures are compared here by their bytes. A picture on one side
        // alone is a difference.
        const QString savedImage = saved.images.take(key);
        const QString shippedImage = bundle.imageFiles.value(key);
        shipped.images.remove(key);
        if (savedImage.isEmpty() != shippedImage.isEmpty())
            return false;
        if (!savedImage.isEmpty() && !sameContent(paths->folder + u'/' + savedImage, shippedImage))
            return false;
    }
    return saved == shipped;
}

// Adds a new theme and refuses to replace one, unlike writeTheme. The caller picks a free name, or
// removes the old theme first as seeding does.
void ThemeManager::placeTheme(const QString& name, const ThemeSettings& settings,
                              const QMap<QString, QString>& imageFiles)
{
    const auto paths = pathsFor(name);
    if (!paths)
        throw FileSystemError(FileSystemError::Case::invalidName, name);
    // Set once the folder has been made here, so a failure removes that folder and not one that
    // was there before.
    bool madeFolder = false;
    try {
        if (!imageFiles.isEmpty()) {
            if (!QDir().mkdir(paths->folder))
                throw FileSystemError(FileSystemError::Case::alreadyExists, paths->folder);
            madeFolder = true;
            for (const QString& source : imageFiles) {
                const QString target =
                    paths->folder + QLatin1Char('/') + QFileInfo(source).fileName();
                if (!QFile::copy(source, target))
                    throw FileSystemError(FileSystemError::Case::other, target);
            }
        }
        // The theme file appears last, whole, and never over an existing one.
        const QString staging = hiddenSibling(themesDir());
        writeFileNew(staging, settings.toJson());
        // The return value is 0 or an error code. If the target has appeared in the meantime the
        // rename fails, and the staging file is removed before the error goes on.
        if (const int code = NoReplaceRename::rename(staging, paths->json); code != 0) {
            QFile::remove(staging);
            throw FileSystemError::fromErrno(code, paths->json);
        }
    } catch (...) {
        if (madeFolder)
            removeItem(paths->folder);
        throw;
    }
}

QFuture<void> ThemeManager::exportTheme(const QString& name, const QString& destinationPath)
{
    const auto paths = pathsFor(name);
    if (!m_themeNames.contains(name) || !paths)
        return failedFuture<void>(
            std::make_exception_ptr(ThemeError(ThemeError::Case::notFound)));
    const AppBundleInfo::Texts bundle = AppBundleInfo::current();
    ThemeBundleArchiver::ExportRequest request{name,
                                               paths->json,
                                               paths->folder,
                                               bundle.shortVersion.value_or(QString()),
                                               bundle.build.value_or(QString()),
                                               QDateTime::currentDateTimeUtc(),
                                               destinationPath};
    QFuture<void> writing = MainThread::relay(m_archiver.writeBundle(std::move(request)));
    // The continuation takes the future and not its value, so it also runs after a failure.
    // Waiting on the finished future rethrows its error, which is logged in detail and replaced by
    // the one the user is told.
    return writing.then(this, [](QFuture<void> written) {
        try {
            written.waitForFinished();
        } catch (const std::exception& error) {
            const auto* appError = dynamic_cast<const AppError*>(&error);
            AppLog::error(LogCategory::general,
                          QStringLiteral("Theme export failed: ")
                              + (appError ? appError->description()
                                          : QString::fromUtf8(error.what())));
            throw ThemeError(ThemeError::Case::exportFailed);
        }
    });
}

QFuture<QString> ThemeManager::importTheme(const QString& bundlePath)
{
    // The folder deletes itself with its last owner. The continuation holds a share, so the
    // unpacked pictures stay on disk until placeTheme has copied them.
    auto folder = std::make_shared<QTemporaryDir>(AppFolders::privateTemporary()
                                                  + QStringLiteral("/tptheme-import-XXXXXX"));
    if (!folder->isValid()) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("Theme import failed: no private temporary folder: ")
                          + folder->errorString());
        return failedFuture<QString>(
            std::make_exception_ptr(ThemeError(ThemeError::Case::invalidBundle)));
    }
    return MainThread::relay(m_archiver.readBundle(bundlePath, folder->path()))
        .then(this, [this, folder](QFuture<ThemeBundleArchiver::ImportResult> read) {
            ThemeBundleArchiver::ImportResult result;
            try {
                result = read.result();
            } catch (const ThemeBundleArchiver::ArchiveError& error) {
                // An unsupported version keeps its own error, so the user can be told of it; other
                // archive errors become invalidBundle. This handler has to stand before the wider
                // one, which would catch these too.
                throw ThemeError(error.errorCase()
                                         == ThemeBundleArchiver::ArchiveError::Case::
                                             unsupportedVersion
                                     ? ThemeError::Case::unsupportedVersion
                                     : ThemeError::Case::invalidBundle);
            } catch (const std::exception& error) {
                const auto* appError = dynamic_cast<const AppError*>(&error);
                AppLog::error(LogCategory::general,
                              QStringLiteral("Theme import failed: ")
                                  + (appError ? appError->description()
                                              : QString::fromUtf8(error.what())));
                throw ThemeError(ThemeError::Case::invalidBundle);
            }
            // Chosen after the reading has ended and directly before placing, since a name picked
            // earlier could be taken by then.
            const QString name = uniqueThemeName(
                ThemeNaming::importBaseName(result.manifest.themeName, defaultImportName()));
            try {
                placeTheme(name, result.settings, result.imageFiles);
            } catch (const AppError& error) {
                AppLog::error(LogCategory::general,
                              QStringLiteral("Theme import placement failed: ")
                                  + error.description());
                throw ThemeError(ThemeError::Case::invalidBundle);
            }
            // Done before the name is returned, so whoever receives it finds the theme in the
            // list.
            reload();
            return name;
        });
}

QFuture<void> ThemeManager::seedBundledThemesIfNeeded(const QString& shippedFolder,
                                                      const QString& build)
{
    // Shared because the work goes on after this call returns: the promise is passed from one
    // seedNext to the next, and the last one finishes it.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    if (m_defaults.contains(seededBuildKey) && m_defaults.string(seededBuildKey) == build) {
        done->finish();
        return future;
    }
    QStringList bundles;
    if (!shippedFolder.isEmpty()) {
        const auto entries = QDir(shippedFolder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().endsWith(QLatin1String(".tptheme")))
                bundles.append(entry.absoluteFilePath());
        }
    }
    // Called even with no bundles, as seedNext then records the build and finishes the promise.
    seedNext(bundles, build, {}, done);
    return future;
}

// Handles one bundle per call and goes on to the next from the continuation, so bundles are
// unpacked one after another. The remaining bundles and the seeded names travel along as
// arguments.
void ThemeManager::seedNext(QStringList bundles, QString build, QStringList seeded,
                            std::shared_ptr<QPromise<void>> done)
{
    if (bundles.isEmpty()) {
        if (!seeded.isEmpty()) {
            AppLog::info(LogCategory::general, QStringLiteral("Seeded %1 bundled theme(s): %2")
                                                   .arg(seeded.size())
                                                   .arg(seeded.join(QStringLiteral(", "))));
            reload();
        }
        // Recorded when the list is worked off, whether or not single bundles failed; those that
        // failed are tried again when the build changes.
        m_defaults.set(seededBuildKey, build);
        done->finish();
        return;
    }
    const QString bundle = bundles.takeFirst();
    const QString bundleName = QFileInfo(bundle).fileName();
    auto folder = std::make_shared<QTemporaryDir>(AppFolders::privateTemporary()
                                                  + QStringLiteral("/tptheme-seed-XXXXXX"));
    if (!folder->isValid()) {
        AppLog::error(LogCategory::general, QStringLiteral("Seed bundled theme failed for ")
                                                + bundleName
                                                + QStringLiteral(": no temporary folder"));
        // A bundle that cannot be unpacked is skipped, and the rest still get their turn.
        seedNext(bundles, build, seeded, done);
        return;
    }
    MainThread::relay(m_archiver.readBundle(bundle, folder->path()))
        .then(this, [=, this](QFuture<ThemeBundleArchiver::ImportResult> read) mutable {
            try {
                const ThemeBundleArchiver::ImportResult result = read.result();
                const QString base =
                    ThemeNaming::importBaseName(result.manifest.themeName, defaultImportName());
                // Under the reserved prefix the theme would pass for a hidden snapshot: reload
                // would not list it and writeHiddenSnapshot would delete it.
                if (base.startsWith(ThemeNaming::reservedPrefix)) {
                    AppLog::notice(LogCategory::general,
                                   QStringLiteral("Skipping bundled theme with reserved name: ")
                                       + bundleName);
                } else {
                    // Replace only what seeding made; a user's theme of that name stays. A saved
                    // theme that holds the bundle's very content is the shipped one, seeded before
                    // the record of it went (with a damaged settings file): it is taken as it is,
                    // never copied.
                    QStringList ours =
                        m_defaults.object(seededNamesKey).value_or(QVariant()).toStringList();
                    const auto isShipped = [&](const QString& candidate) {
                        return ours.contains(candidate) || holdsBundle(candidate, result);
                    };
                    QString name = base;
                    // Stops at the first name that is free or already the shipped theme's. If the
                    // user has a different theme called "Night", the bundle goes on to "Night
                    // (2)"; if seeding made "Night", it stops there at once.
                    for (int n = 2; nameTaken(name) && !isShipped(name); ++n)
                        name = numberedName(base, n);
                    // A name that seeding made is replaced and a free one is filled. What remains
                    // is a taken name with the same content, which is left alone and just recorded
                    // below.
                    if (ours.contains(name) || !nameTaken(name)) {
                        if (const auto paths = pathsFor(name); paths && ours.contains(name)) {
                            // The old theme has to go first, because placeTheme refuses an
                            // existing folder or file.
                            QFile::remove(paths->json);
                            removeItem(paths->folder);
                        }
                        placeTheme(name, result.settings, result.imageFiles);
                        seeded.append(name);
                    }
                    // Reached after placing has succeeded; a throw skips it, so a name that was
                    // not filled is not claimed as seeded.
                    if (!ours.contains(name)) {
                        ours.append(name);
                        m_defaults.set(seededNamesKey, ours);
                    }
                }
            } catch (const std::exception& error) {
                const auto* appError = dynamic_cast<const AppError*>(&error);
                AppLog::error(LogCategory::general,
                              QStringLiteral("Seed bundled theme failed for ") + bundleName
                                  + QStringLiteral(": ")
                                  + (appError ? appError->description()
                                              : QString::fromUtf8(error.what())));
            }
            // Deletes the unpacked files before the next bundle is read, without waiting for this
            // continuation to be destroyed.
            folder.reset();
            seedNext(bundles, build, seeded, done);
        });
}
