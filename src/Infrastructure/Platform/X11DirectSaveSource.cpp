#include "Infrastructure/Platform/X11DirectSaveSource.h"

#include "Infrastructure/Platform/X11Xdnd.h"

#include <QMimeData>

bool X11DirectSaveSource::isAvailable()
{
    return X11Xdnd::appConnection() != nullptr;
}

std::unique_ptr<DirectSaveSource> X11DirectSaveSource::forDrop(const QMimeData& data)
{
    xcb_connection_t* connection = X11Xdnd::appConnection();
    if (!connection)
        return nullptr;
    const quint32 owner = X11Xdnd::dragSelectionOwner(connection);
    if (owner == XCB_NONE)
        return nullptr;
    return std::make_unique<X11DirectSaveSource>(connection, owner, &data);
}

X11DirectSaveSource::X11DirectSaveSource(xcb_connection_t* connection, quint32 window,
                                         const QMimeData* data)
    : m_connection(connection)
    , m_window(window)
    , m_data(data)
{
}

std::optional<QByteArray> X11DirectSaveSource::suggestedName()
{
    return X11Xdnd::readDirectSave(m_connection, m_window);
}

bool X11DirectSaveSource::offer(const QByteArray& fileURI)
{
    // A source window that has gone answers with an error.
    return X11Xdnd::writeDirectSave(m_connection, m_window, fileURI);
}

QByteArray X11DirectSaveSource::answer()
{
    return m_data ? m_data->data(QString::fromLatin1(X11Xdnd::directSaveProperty)) : QByteArray();
}

QByteArray X11DirectSaveSource::fallbackData()
{
    return m_data ? m_data->data(QStringLiteral("application/octet-stream")) : QByteArray();
}
