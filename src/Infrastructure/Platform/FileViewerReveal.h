#pragma once

#include <QList>
#include <QUrl>

// Shows items selected in the desktop's file manager, the way a "Reveal" command does elsewhere:
// the freedesktop FileManager1 interface on the session bus, else the first item's folder opened
// with the default handler. Main thread; returns at once.
namespace FileViewerReveal {

// Nothing for an empty list.
void reveal(const QList<QUrl>& urls);

} // namespace FileViewerReveal
