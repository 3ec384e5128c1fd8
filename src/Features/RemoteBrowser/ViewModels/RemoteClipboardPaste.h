#pragma once

#include "Common/Utilities/RemotePasteboard.h"

#include <QString>
#include <QUrl>

#include <optional>

class NavigationCoordinator;

// A local panel's paste of the in-app remote clipboard: downloads exactly the copied entries from
// the first panel (in panel order) whose active tab browses their connection and still lists
// them all. Never falls back to that tab's selection. Main thread only.
namespace RemoteClipboardPaste {

// Starts the download into `folder` and gives nothing; when no open tab can provide every copied
// entry, downloads nothing and gives the text the pasting panel shows.
std::optional<QString> downloadInto(const RemotePasteboard::Item& item, const QUrl& folder,
                                    const NavigationCoordinator& coordinator);

} // namespace RemoteClipboardPaste
