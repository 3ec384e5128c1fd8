#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

// What both ends of an X11 direct-save drag need of the X connection: the app's connection, atoms,
// the drag selection's owner and the direct-save property. Main thread.
namespace X11Xdnd {

inline constexpr char directSaveProperty[] = "XdndDirectSave0";
// A name or URI longer than a path cannot be meant; property reads stop there.
inline constexpr uint32_t maximumPropertyLongs = 4096 / 4;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The app's X connection; null on any other platform.
xcb_connection_t* appConnection();
quint32 atom(xcb_connection_t* connection, const char* name);
// The window holding "XdndSelection" (the running drag's source); XCB_NONE when none does.
quint32 dragSelectionOwner(xcb_connection_t* connection);
// The direct-save property of `window` as 8-bit text; none when absent, empty or unreadable.
std::optional<QByteArray> readDirectSave(xcb_connection_t* connection, quint32 window);
// Sets it as "text/plain", the type both ends read it with; false when the window has gone.
bool writeDirectSave(xcb_connection_t* connection, quint32 window, const QByteArray& value);

} // namespace X11Xdnd
