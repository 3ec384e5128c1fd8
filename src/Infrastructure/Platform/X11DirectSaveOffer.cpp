#include "Infrastructure/Platform/X11DirectSaveOffer.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kProperty[] = "XdndDirectSave0";
// A URI longer than a path cannot be meant; the read stops there.
constexpr uint32_t kMaximumLongs = 4096 / 4;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* appConnection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool X11DirectSaveOffer::isAvailable()
{
    return appConnection() != nullptr;
}

std::unique_ptr<DirectSaveOffer> X11DirectSaveOffer::forRunningDrag()
{
    xcb_connection_t* connection = appConnection();
    if (!connection)
        return nullptr;
    return std::make_unique<X11DirectSaveOffer>(connection, XCB_NONE);
}

X11DirectSaveOffer::X11DirectSaveOffer(xcb_connection_t* connection, quint32 window)
    : m_connection(connection)
    , m_window(window)
{
}

X11DirectSaveOffer::~X11DirectSaveOffer()
{
    if (m_window == XCB_NONE)
        return;
    xcb_delete_property(m_connection, m_window, atom(kProperty));
    xcb_flush(m_connection);
}

quint32 X11DirectSaveOffer::atom(const char* name) const
{
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

bool X11DirectSaveOffer::announce(const QByteArray& fileName)
{
    if (m_window == XCB_NONE) {
        // Qt takes the drag selection with its own window as the drag starts.
        const auto owner = owned(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom("XdndSelection")), nullptr));
        if (!owner || owner->owner == XCB_NONE)
            return false;
        m_window = owner->owner;
    }
    const xcb_void_cookie_t cookie = xcb_change_property_checked(
        m_connection, XCB_PROP_MODE_REPLACE, m_window, atom(kProperty), atom("text/plain"), 8,
        uint32_t(fileName.size()), fileName.constData());
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(m_connection, cookie), &std::free);
    if (error)
        return false;
    m_announced = fileName;
    return true;
}

std::optional<QByteArray> X11DirectSaveOffer::destination()
{
    if (m_window == XCB_NONE)
        return std::nullopt;
    const auto reply =
        owned(xcb_get_property_reply(m_connection,
                                     xcb_get_property(m_connection, 0, m_window, atom(kProperty),
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, kMaximumLongs),
                                     nullptr));
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0)
        return std::nullopt;
    QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     xcb_get_property_value_length(reply.get()));
    // Still our own suggestion: the target has not named a place.
    if (value == m_announced)
        return std::nullopt;
    return value;
}
