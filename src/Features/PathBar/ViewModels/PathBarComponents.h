#pragma once

#include "Infrastructure/CloudFolders/CloudStorageProvider.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The chips of the path bar and how their names are shortened to fit. Pure.
namespace PathBarComponents {

struct Component {
    enum class Kind { normal, home, collapsedToggle };
    Kind kind = Kind::normal;
    QUrl url;
    QString name;

    // "n:<path>", "h:<path>" or "c": keeps chips stable across updates.
    QString identity() const;
    bool operator==(const Component&) const = default;
};

// The chips for `url`: the full path from the root volume, or, collapsed at or below the home
// folder or below the folder of one of `providers`, a toggle and the chips from that root (the
// provider's chip carries its name) down.
QList<Component> components(const std::optional<QUrl>& url, bool expanded, const QUrl& homeURL,
                            const QString& rootVolumeName,
                            const QList<CloudStorageProvider>& providers);

// Shortened names by chip index for a row `width` wide; `measure` gives a text's width. The last
// two chips keep their names; the others share the room fairly.
QHash<int, QString> truncatedDisplayNames(const QList<Component>& components, double width,
                                          const std::function<double(const QString&)>& measure);

// The text cut in the middle with "…" to fit `width`.
QString middleTruncate(const QString& text, double width,
                       const std::function<double(const QString&)>& measure);

} // namespace PathBarComponents
