#pragma once

#include "Infrastructure/Persistence/BookmarkResolution.h"

#include <QIcon>
#include <QObject>
#include <QUrl>

// Pictures of deck entries and of the children in cascading folder menus. What an item looks
// like needs its kind and its colour tag from the disk, so that is read on the blocking-work pool
// and remembered: a view asks on every paint and gets the last picture read (a generic one until
// the first answer, so a mount that stops answering never stops a paint), and `changed` of
// `notifier()` tells views to paint again. Main thread.
namespace DeckItemIcon {

// A resolved entry: its folder in its colour tag's tint, else the desktop's icon for the item;
// an unresolved entry: the generic folder icon.
QIcon forResolution(const BookmarkResolution& resolution);
// The tinted folder icon or the desktop's icon for the item at `url`.
QIcon forURL(const QUrl& url);
// The same for an item whose kind a listing already gave: before the disk answers, the generic
// folder or the icon its name suggests.
QIcon forURL(const QUrl& url, bool isDirectory);

// Emits `changed()` whenever a newly read picture differs from the one shown before.
class Notifier : public QObject {
    Q_OBJECT
signals:
    void changed();
};
Notifier& notifier();

} // namespace DeckItemIcon
