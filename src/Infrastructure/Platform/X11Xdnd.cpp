#include "Infrastructure/Platform/X11Xdnd.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstring>

namespace X11Xdnd {

xcb_connection_t* appConnection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

quint32 atom(xcb_connection_t* connection, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

quint32 dragSelectionOwner(xcb_connection_t* connection)
{
    const xcb_atom_t selection = atom(connection, "XdndSelection");
    if (selection == XCB_NONE)
        return XCB_NONE;
    const auto owner = owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : XCB_NONE;
}

std::optional<QByteArray> readDirectSave(xcb_connection_t* connection, quint32 window)
{
    const auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom(connection, directSaveProperty),
                         XCB_GET_PROPERTY_TYPE_ANY, 0, maximumPropertyLongs),
        nullptr));
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool writeDirectSave(xcb_connection_t* connection, quint32 window, const QByteArray& value)
{
    const xcb_void_cookie_t cookie = xcb_change_property_checked(
        connection, XCB_PROP_MODE_REPLACE, window, atom(connection, directSaveProperty),
        atom(connection, "text/plain"), 8, uint32_t(value.size()), value.constData());
    const auto error = owned(xcb_request_check(connection, cookie));
    return !error;
}

} // namespace X11Xdnd
