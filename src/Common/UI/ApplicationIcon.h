#pragma once

#include <QIcon>
#include <QString>

// The icon of an application from its desktop entry's Icon key: an absolute picture file, or a
// name the icon theme knows (a name given with its file extension, as some entries do, counts
// without it), or a picture of that name in a "pixmaps" data folder; else the generic
// application symbol, so that no application is listed without one. Main thread.
namespace ApplicationIcon {

QIcon of(const QString& iconKey);

} // namespace ApplicationIcon
