#pragma once

#include "Infrastructure/Platform/DirectSaveOffer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A file dragged out of this app as a direct save (X11's way for a source to write the file
// itself): the drop target names the place, the app writes the file there and answers "S" (it is
// being written) or "E" (it will not be). Main thread.
namespace DirectSaveDrag {

// The format a direct-save drag offers, and the data request that asks for the answer.
inline constexpr char mimeType[] = "XdndDirectSave0";
inline constexpr char saved[] = "S";
inline constexpr char failed[] = "E";

// The offer of the drag this app runs now: X11 unless tests install their own.
using OfferFactory = std::function<std::unique_ptr<DirectSaveOffer>()>;
// An empty factory brings back X11.
void setOfferFactory(OfferFactory factory);

// Whether drags of this app can offer direct saves (it runs on X11, or a test offer is in).
bool isAvailable();
std::unique_ptr<DirectSaveOffer> offerForRunningDrag();

// The local file a drop target's URI names, when it is one this app may write: a "file" URI of
// this machine ("file:///…", "file://localhost/…" or with this host's name) whose absolute path
// ends in a plain file name. The URI comes from another program.
std::optional<QString> localPath(const QByteArray& uri);

} // namespace DirectSaveDrag
