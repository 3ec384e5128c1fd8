#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Display colour of a tag; views map it to their palette (`secondary` is the neutral foreground).
enum class TagColor { red, orange, yellow, green, blue, purple, gray, secondary };

// A tag, identified by its name alone. Plain value, any thread.
struct FileTag {
    QString name;

    const QString& id() const { return name; }

    // The colour of the seven standard English names, whatever their case ("red" as other
    // programs write it); any other name gives `TagColor::secondary`.
    TagColor color() const;

    // "Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray": the order of tag menus and of
    // the sidebar's tag section.
    static const QList<FileTag>& standardColors();

    friend bool operator==(const FileTag&, const FileTag&) = default;
};

inline size_t qHash(const FileTag& tag, size_t seed = 0) noexcept
{
    return qHash(tag.name, seed);
}
