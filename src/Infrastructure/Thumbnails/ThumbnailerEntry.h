#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One ".thumbnailer" file of the desktop: the program that makes thumbnails of some content
// types, as the freedesktop thumbnailer entries describe it. Parsing and argument building are
// pure; `installed` reads the entry folders. Any thread.
struct ThumbnailerEntry {
    // The entry's file, for messages.
    QString source;
    // The program that must exist for the entry to count; empty when not given.
    QString tryExec;
    // "Exec" split into arguments as the desktop-entry rules quote them; field codes kept.
    QStringList exec;
    QStringList mimeTypes;

    // The entry of a file's text; none without a "[Thumbnailer Entry]" group, an Exec line or a
    // type.
    static std::optional<ThumbnailerEntry> parse(const QByteArray& text, const QString& source);

    // The entries of $XDG_DATA_HOME/thumbnailers, then of each $XDG_DATA_DIRS folder's
    // "thumbnailers", whose program is installed; for one file name the first folder wins.
    // Remembered until one of those folders changes.
    static QList<ThumbnailerEntry> installed();
    // The same, read from the folders now.
    static QList<ThumbnailerEntry> readInstalled();

    // The command line to run, as bytes: %i the input path, %u its URI, %o the output path, %s
    // the size in pixels, %% a percent sign, each replaced inside its own argument, never
    // splitting it or passing through a shell; the entry's own text as its UTF-8. Empty when the
    // program itself is missing.
    QList<QByteArray> arguments(const QByteArray& inputPath, const QByteArray& inputURI,
                                const QByteArray& outputPath, int size) const;

    bool handles(const QString& mimeType) const { return mimeTypes.contains(mimeType); }
};
