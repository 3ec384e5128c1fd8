#include "Infrastructure/Platform/X11DirectSaveSource.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr char kProperty[] = "XdndDirectSave0";
// Names longer than a path cannot be meant; the read stops there.
constexpr uint32_t kMaximumLongs = 4096 / 4;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* appConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool X11DirectSaveSource::isAvailable()
{
    return appConnection() != nullptr;
}

std::unique_ptr<DirectSaveSource> X11DirectSaveSource::forDrop(const QMimeData& data)
{
    xcb_connection_t* connection = appConnection();
    if (!connection)
        return nullptr;
    const auto selection = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen("XdndSelection"), "XdndSelection"),
        nullptr));
    if (!selection)
        return nullptr;
    const auto owner = owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection->atom), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return nullptr;
    return std::make_unique<X11DirectSaveSource>(connection, owner->owner, &data);
}

X11DirectSaveSource::X11DirectSaveSource(xcb_connection_t* connection, quint32 window,
                                         const QMimeData* data)
    : m_connection(connection)
    , m_window(window)
    , m_data(data)
{
}

quint32 X11DirectSaveSource::atom(const char* name) const
{
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::optional<QByteArray> X11DirectSaveSource::suggestedName()
{
    const auto reply = owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, atom(kProperty), XCB_GET_PROPERTY_TYPE_ANY, 0,
                         kMaximumLongs),
        nullptr));
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool X11DirectSaveSource::offer(const QByteArray& fileURI)
{
    // "text/plain" is the type sources read the URI back with.
    const xcb_void_cookie_t cookie = xcb_change_property_checked(
        m_connection, XCB_PROP_MODE_REPLACE, m_window, atom(kProperty), atom("text/plain"), 8,
        uint32_t(fileURI.size()), fileURI.constData());
    // A source window that has gone answers with an error.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(m_connection, cookie), &std::free);
    return !error;
}

QByteArray X11DirectSaveSource::answer()
{
    return m_data ? m_data->data(QString::fromLatin1(kProperty)) : QByteArray();
}

QByteArray X11DirectSaveSource::fallbackData()
{
    return m_data ? m_data->data(QStringLiteral("application/octet-stream")) : QByteArray();
}
