#include "Support/ThemeBundleFixture.h"

#include "Domain/Models/ThemeSettings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <memory>

namespace ThemeBundleFixture {

void writeZip(const QString& path, const QList<Entry>& entries)
{
    std::unique_ptr<struct archive, int (*)(struct archive*)> zip(archive_write_new(),
                                                                  archive_write_free);
    archive_write_set_format_zip(zip.get());
    ASSERT_EQ(archive_write_open_filename(zip.get(), QFile::encodeName(path).constData()),
              ARCHIVE_OK);
    for (const Entry& item : entries) {
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(
            archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.toUtf8().constData());
        switch (item.kind) {
        case Entry::Kind::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case Entry::Kind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Entry::Kind::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), item.linkTarget.toUtf8().constData());
            break;
        }
        archive_entry_set_perm(entry.get(), 0644);
        ASSERT_GE(archive_write_header(zip.get(), entry.get()), ARCHIVE_WARN)
            << archive_error_string(zip.get());
        if (item.kind == Entry::Kind::file && !item.data.isEmpty()) {
            ASSERT_EQ(archive_write_data(zip.get(), item.data.constData(), size_t(item.data.size())),
                      item.data.size());
        }
    }
    ASSERT_EQ(archive_write_close(zip.get()), ARCHIVE_OK);
}

QJsonObject themeObject(const QJsonObject& stringOverrides, const QJsonObject& imageOverrides)
{
    QJsonObject strings;
    for (const auto& [key, value] : ThemeSettings::stringDefaults())
        strings.insert(key, value);
    QJsonObject doubles;
    for (const auto& [key, value] : ThemeSettings::doubleDefaults())
        doubles.insert(key, value);
    QJsonObject bools;
    for (const auto& [key, value] : ThemeSettings::boolDefaults())
        bools.insert(key, value);
    QJsonObject images;
    for (const QString& key : ThemeSettings::imageKeys())
        images.insert(key, QString());
    for (auto it = stringOverrides.begin(); it != stringOverrides.end(); ++it)
        strings.insert(it.key(), it.value());
    for (auto it = imageOverrides.begin(); it != imageOverrides.end(); ++it)
        images.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("strings"), strings},
                       {QStringLiteral("doubles"), doubles},
                       {QStringLiteral("bools"), bools},
                       {QStringLiteral("images"), images}};
}

QByteArray themeJson(const QJsonObject& stringOverrides, const QJsonObject& imageOverrides)
{
    return QJsonDocument(themeObject(stringOverrides, imageOverrides)).toJson();
}

QByteArray manifestJson(const QString& themeName, qint64 formatVersion, const QString& createdAt)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("formatVersion"), formatVersion},
                                     {QStringLiteral("themeName"), themeName},
                                     {QStringLiteral("appVersion"), QStringLiteral("1.0")},
                                     {QStringLiteral("appBuild"), QStringLiteral("7")},
                                     {QStringLiteral("createdAt"), createdAt}})
        .toJson();
}

QByteArray png(const QColor& color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<Entry> goodBundle(const QString& themeName, const QJsonObject& stringOverrides,
                        const QString& toolbarImage)
{
    QJsonObject images;
    if (!toolbarImage.isEmpty())
        images.insert(ThemeSettings::imageKeys().at(0), toolbarImage);
    QList<Entry> entries{{QStringLiteral("manifest.json"), manifestJson(themeName)},
                         {QStringLiteral("theme.json"), themeJson(stringOverrides, images)}};
    if (!toolbarImage.isEmpty())
        entries.append({QStringLiteral("images/") + toolbarImage, png(Qt::blue)});
    return entries;
}

} // namespace ThemeBundleFixture
