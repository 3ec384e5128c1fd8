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
// final name. A suggested name cannot lead out of the folder. Main thread; the drop waits for the
// source's answer, as the protocol has it.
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
std::variant<QList<QUrl>, QString> receive(const QMimeData& data, const QUrl& folder);
std::variant<QList<QUrl>, QString> receive(DirectSaveSource& source, const QUrl& folder);

} // namespace DirectSaveDrop
