#pragma once

#include "Infrastructure/Platform/DirectSaveSource.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <variant>

class QMimeData;

// A direct save dropped on a local folder (X11's counterpart of a file promise): the source
// writes the item into a fresh hidden folder inside the drop folder, made for this drop alone;
// on its "saved" answer every item it wrote moves beside that folder under its own name,
// numbered ("notes 2.txt") while the name is taken. The move never replaces anything, so an item
// that appears meanwhile is never overwritten, and an item is never seen half-written under its
// final name. A suggested name cannot lead out of the folder. Main thread; the source's answer is
// waited for without holding the event loop, however long the source takes to save.
namespace DirectSaveDrop {

// The format a direct-save drag offers.
inline constexpr char mimeType[] = "XdndDirectSave0";

// How a drop reaches its source: X11 unless tests install their own.
using SourceFactory = std::function<std::unique_ptr<DirectSaveSource>(const QMimeData&)>;
// An empty factory brings back X11.
void setSourceFactory(SourceFactory factory);

// Whether `data` is a direct save this app can take (it runs on X11, or a test source is in).
bool offers(const QMimeData& data);

// The items now in `folder`, or why none arrived (already in the user's language).
using Outcome = std::variant<QList<QUrl>, QString>;

// Starts the drop of `data` and returns at once: why it could not start, or an empty list while
// the source saves. When the source has answered, the panels reload to show what arrived, and a
// failure then goes to the transfer centre's error notes.
Outcome receive(const QMimeData& data, const QUrl& folder);
// Starts the drop from `source` into `folder`; `done` gets the outcome once the source has
// answered (at once when the drop cannot start).
void receive(std::shared_ptr<DirectSaveSource> source, const QUrl& folder,
             std::function<void(const Outcome&)> done);

} // namespace DirectSaveDrop
