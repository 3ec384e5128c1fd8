#pragma once

#include <QString>

// How a desktop entry ("*.desktop") shows in the file views: the Name it gives in the user's
// language and its Icon. A listed launcher shows these in place of its file name and its type's
// icon, as Linux file managers show applications. Plain value, any thread.
struct LauncherAppearance {
    // Never empty: an entry without a Name keeps its file name.
    QString name;
    // An absolute path of a picture file, a name of the icon theme, or empty for the type's icon.
    QString icon;

    bool operator==(const LauncherAppearance&) const = default;
};
