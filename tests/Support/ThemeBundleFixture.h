#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

// Hand-built theme bundles for the tests: ZIP files written entry by entry, so a test can make
// exactly the damaged or hostile bundle it needs.
namespace ThemeBundleFixture {

struct Entry {
    enum class Kind { file, folder, symlink };
    Entry(QString entryPath, QByteArray entryData = {}, Kind entryKind = Kind::file,
          QString entryLinkTarget = {})
        : path(std::move(entryPath))
        , data(std::move(entryData))
        , kind(entryKind)
        , linkTarget(std::move(entryLinkTarget))
    {
    }
    QString path;
    QByteArray data;
    Kind kind = Kind::file;
    QString linkTarget;
};

// Writes `entries` in order as a ZIP at `path`; fails the calling test on error.
void writeZip(const QString& path, const QList<Entry>& entries);

// A complete theme file: every key at its default, then `overrides` laid over each member.
QJsonObject themeObject(const QJsonObject& stringOverrides = {},
                        const QJsonObject& imageOverrides = {});
QByteArray themeJson(const QJsonObject& stringOverrides = {},
                     const QJsonObject& imageOverrides = {});
QByteArray manifestJson(const QString& themeName, qint64 formatVersion = 1,
                        const QString& createdAt = QStringLiteral("2025-03-01T09:30:00Z"));
// A small PNG of one colour.
QByteArray png(const QColor& color, int width = 8, int height = 4);

// A good bundle: manifest, theme (with `stringOverrides`) and, when `toolbarImage` is not
// empty, that picture as "images/<toolbarImage>".
QList<Entry> goodBundle(const QString& themeName, const QJsonObject& stringOverrides = {},
                        const QString& toolbarImage = {});

} // namespace ThemeBundleFixture
