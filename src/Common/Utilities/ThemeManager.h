#pragma once

#include "Domain/Models/ThemeSettings.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/Persistence/ThemeBundleArchiver.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The named appearance themes: one JSON file per theme in the app data folder's "themes", named
// after the theme, beside a folder of copies of its two background pictures. Previews a theme
// live (with a way back to the settings from before the first preview), applies, saves, deletes,
// exports and imports themes, and installs the shipped themes once per build. A theme acts only
// through the user defaults: views that read the theme keys follow by themselves. A damaged theme
// file is told the user once, through DamagedStateNotices; the current theme's file and the
// applied theme's snapshot are read when the manager is made, so their damage is told at start.
// Main thread only; bundle work runs on the archiver's worker and ends back on the main thread.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    class ThemeError : public AppError {
    public:
        enum class Case {
            emptyName,
            reservedName,
            duplicateName,
            notFound,
            invalidBundle,
            unsupportedVersion,
            exportFailed,
        };
        explicit ThemeError(Case errorCase);
        Case errorCase() const { return m_case; }
        // "settings.theme.error.empty", "settings.theme.error.reserved", ...
        QString localizationKey() const override;
        QString description() const override;

    private:
        Case m_case;
    };

    // The app's manager over the standard user defaults, created on first use.
    static ThemeManager& shared();
    // The one manager over `defaults` (the shared one for the standard defaults), created on
    // first use and living as long as `defaults`.
    static ThemeManager& forDefaults(UserDefaults& defaults);

    // The themes shipped with the app: $TESSAPLUME_THEMES_DIR when set, else the installed
    // "share/tessaplume/Themes" beside the program's folder, else "Themes" beside the program
    // (a build tree).
    static QString shippedThemesFolder();

    explicit ThemeManager(UserDefaults& defaults, QObject* parent = nullptr);

    // "<app data>/themes", created when missing.
    static QString themesDir();

    // The saved themes (regular "<name>.json" files with a safe name, snapshots left out),
    // sorted case-insensitively in the user's locale.
    const QStringList& themeNames() const { return m_themeNames; }
    // The theme last applied or saved; empty when none. Mirrors "themeCurrentName".
    const QString& currentThemeName() const { return m_currentThemeName; }
    // The live settings differ from the last applied or saved state; false before any apply.
    bool hasUnsavedChanges() const;
    // The settings from before the first preview since the last apply, save or revert.
    const std::optional<ThemeSettings>& previewBaseline() const { return m_previewBaseline; }

    void reload();
    // Applies a theme live without making it current; does nothing when it cannot be read.
    void preview(const QString& name);
    // Applies a theme and makes it current; does nothing when it cannot be read.
    void confirmApply(const QString& name);
    // Restores the settings from before the first preview, when one is pending.
    void revertPreviewIfNeeded();
    // Save the live settings as a new theme / over an existing one; return the cleaned name.
    // Throw ThemeError or FileSystemError; a failure leaves the old theme whole.
    QString saveNewTheme(const QString& typedName);
    QString saveToTheme(const QString& typedName);
    void deleteTheme(const QString& name);

    // Writes the theme to a bundle file; fails with ThemeError notFound or exportFailed.
    QFuture<void> exportTheme(const QString& name, const QString& destinationPath);
    // Adds a bundle's theme under a name free on disk and returns it; fails with ThemeError
    // invalidBundle or unsupportedVersion. Does not apply the theme.
    QFuture<QString> importTheme(const QString& bundlePath);
    // `base` (or the default name for an empty or reserved one), else with " (2)", " (3)" …
    // whichever is free both in the list and on disk.
    QString uniqueThemeName(const QString& base) const;

    // Installs every "*.tptheme" of `shippedFolder` once for `build`: a theme that an earlier
    // seeding created is replaced, a user's theme of the same name is kept (the shipped one
    // then gets a free name). Never fails; single bundles that fail are logged.
    QFuture<void> seedBundledThemesIfNeeded(const QString& shippedFolder, const QString& build);

signals:
    void themeNamesChanged();
    void currentThemeNameChanged();
    void appliedSettingsChanged();

private:
    struct ThemePaths {
        QString json;
        QString folder;
    };
    // The one gate before a name becomes a path: nothing for an unsafe name.
    static std::optional<ThemePaths> pathsFor(const QString& name);

    // The theme's settings; none when its file is missing or damaged. A damaged file (a saved
    // theme, or the snapshot of the applied one) is moved aside as "<file>.corrupt-<time>",
    // logged and told the user (DamagedStateNotices); the default theme is used in its place,
    // and a damaged current theme is no longer current.
    std::optional<ThemeSettings> readTheme(const QString& name);
    void keepDamaged(const QString& name, const QString& filePath, const QString& reason);
    QString saveTheme(const QString& typedName, bool overwriting);
    void writeTheme(const QString& base);
    void applyLive(const ThemeSettings& settings, const QString& imageSourceDir);
    void installImage(const QString& filename, const QString& themeDir, const QString& key);
    void writeHiddenSnapshot();
    std::optional<ThemeSettings> loadLatestHiddenSnapshot();
    void garbageCollectStoreImages();
    void setCurrentThemeName(const QString& name);
    void setAppliedSettings(const std::optional<ThemeSettings>& settings);
    bool nameTaken(const QString& name) const;
    // Writes a theme under a name free on disk, creating every file exclusively; on failure
    // removes only what it created and throws.
    void placeTheme(const QString& name, const ThemeSettings& settings,
                    const QMap<QString, QString>& imageFiles);
    // Whether the saved theme `name` is the bundle's theme: the same settings, and pictures of
    // the same bytes. Reads only; a damaged theme file is no match.
    bool holdsBundle(const QString& name, const ThemeBundleArchiver::ImportResult& bundle) const;
    void seedNext(QStringList bundles, QString build, QStringList seeded,
                  std::shared_ptr<QPromise<void>> done);

    UserDefaults& m_defaults;
    ThemeBundleArchiver m_archiver;
    QStringList m_themeNames;
    QString m_currentThemeName;
    std::optional<ThemeSettings> m_appliedSettings;
    std::optional<ThemeSettings> m_previewBaseline;
};
