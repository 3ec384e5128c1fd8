#pragma once

#include "Infrastructure/Persistence/BookmarkResolution.h"

#include <QIcon>
#include <QUrl>

// Pictures of deck entries and of the children in cascading folder menus. Nothing is cached here;
// callers ask again on every rebuild. Main thread.
namespace DeckItemIcon {

// A resolved entry: its folder in its colour tag's tint, else the desktop's icon for the item;
// an unresolved entry: the generic folder icon.
QIcon forResolution(const BookmarkResolution& resolution);
// The tinted folder icon or the desktop's icon for the item at `url`.
QIcon forURL(const QUrl& url);

} // namespace DeckItemIcon
