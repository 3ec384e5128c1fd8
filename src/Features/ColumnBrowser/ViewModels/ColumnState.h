#pragma once

#include <QUrl>
#include <QUuid>

#include <optional>

// One column of the column browser: its fixed identity (also the value of the browser's keyboard
// focus), the folder it lists, and the item last selected in it.
struct ColumnState {
    QUuid id;
    QUrl directory;
    std::optional<QUrl> selectedURL;

    bool operator==(const ColumnState&) const = default;
};
