#pragma once

#include <QString>

// An installed application as the Open With menu shows it: its desktop-entry id
// ("org.gnome.gedit.desktop"), display name, icon (a theme name or an absolute file path, empty
// for none) and whether it is the default for the item asked about.
struct ApplicationRecord {
    QString id;
    QString name;
    QString icon;
    bool isDefault = false;

    bool operator==(const ApplicationRecord&) const = default;
};
