#include "Infrastructure/Platform/X11DirectSaveOffer.h"

#include "Infrastructure/Platform/X11Xdnd.h"

bool X11DirectSaveOffer::isAvailable()
{
    return X11Xdnd::appConnection() != nullptr;
}

std::unique_ptr<DirectSaveOffer> X11DirectSaveOffer::forRunningDrag()
{
    xcb_connection_t* connection = X11Xdnd::appConnection();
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
    xcb_delete_property(m_connection, m_window,
                        X11Xdnd::atom(m_connection, X11Xdnd::directSaveProperty));
    xcb_flush(m_connection);
}

bool X11DirectSaveOffer::announce(const QByteArray& fileName)
{
    if (m_window == XCB_NONE) {
        // Qt takes the drag selection with its own window as the drag starts.
        m_window = X11Xdnd::dragSelectionOwner(m_connection);
        if (m_window == XCB_NONE)
            return false;
    }
    if (!X11Xdnd::writeDirectSave(m_connection, m_window, fileName))
        return false;
    m_announced = fileName;
    return true;
}

std::optional<QByteArray> X11DirectSaveOffer::destination()
{
    if (m_window == XCB_NONE)
        return std::nullopt;
    const std::optional<QByteArray> value = X11Xdnd::readDirectSave(m_connection, m_window);
    // Still our own suggestion: the target has not named a place.
    if (value == m_announced)
        return std::nullopt;
    return value;
}
