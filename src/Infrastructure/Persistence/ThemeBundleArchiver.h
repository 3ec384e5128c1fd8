#pragma once

#include "Domain/Models/ThemeBundleManifest.h"
#include "Domain/Models/ThemeSettings.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QSet>
#include <QString>

// Packs one saved theme into a bundle file (a ZIP of "manifest.json", "theme.json" and
// "images/<name>") and unpacks such a file for import. Owns every check on an incoming bundle.
// Every request runs on the archiver's own worker, one at a time; the *Now forms do the same
// work on the caller's thread.
class ThemeBundleArchiver {
public:
    class ArchiveError : public AppError {
    public:
        enum class Case { invalidBundle, unsupportedVersion, exportFailed };
        ArchiveError(Case errorCase, QString detail);
        Case errorCase() const { return m_case; }
        // "settings.theme.error.invalid_bundle", ...
        QString localizationKey() const override;
        // The case and what was wrong: "invalidBundle (entry too large: a.png)".
        QString description() const override;

    private:
        Case m_case;
        QString m_detail;
    };

    struct ImportResult {
        ThemeBundleManifest manifest;
        // Checked: only theme keys with valid values; image names rewritten to the stores' form.
        ThemeSettings settings;
        // Image key → path of the accepted image file in the extraction folder's "images".
        QMap<QString, QString> imageFiles;
    };

    struct ExportRequest {
        QString themeName;
        QString themeJSONPath;
        QString themeImagesDir;
        QString appVersion;
        QString appBuild;
        QDateTime createdAt;
        QString destinationPath;
    };

    // What a bundle may hold before it is refused as invalid. An entry's limit counts the bytes
    // actually unpacked, not only what the entry declares.
    struct Limits {
        qint64 maxEntryBytes = 52'428'800;
        int maxEntries = 256;
        qint64 maxTotalBytes = 160LL * 1024 * 1024;
    };

    // "png", "jpg", "jpeg", "heic", "heif", "gif", "bmp", "tiff", "webp".
    static const QSet<QString>& allowedImageExtensions();

    ThemeBundleArchiver();

    QFuture<void> writeBundle(ExportRequest request);
    // `extractionDir` must exist and be private to the caller, who removes it afterwards.
    QFuture<ImportResult> readBundle(const QString& bundlePath, const QString& extractionDir);

    // Writes the archive beside the destination under a hidden temporary name and renames it
    // over the destination, so a failure leaves any earlier file there untouched. Throws
    // ArchiveError(exportFailed) when the theme file is missing, FileSystemError or
    // JsonDecodingError otherwise.
    static void writeBundleNow(const ExportRequest& request);
    // Throws ArchiveError (unsupportedVersion for a newer format, invalidBundle for anything
    // unreadable or over a limit) or FileSystemError when the extraction folder fails.
    static ImportResult readBundleNow(const QString& bundlePath, const QString& extractionDir);
    static ImportResult readBundleNow(const QString& bundlePath, const QString& extractionDir,
                                      const Limits& limits);

private:
    SerialQueue m_queue;
};
