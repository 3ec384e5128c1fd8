#include "Infrastructure/Platform/X11DirectSaveSource.h"

#include "Infrastructure/Platform/X11SelectionReader.h"
#include "Infrastructure/Platform/X11Xdnd.h"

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
    Q_UNUSED(data);
    return std::make_unique<X11DirectSaveSource>(connection, owner);
}

X11DirectSaveSource::X11DirectSaveSource(xcb_connection_t* connection, quint32 window)
    : m_connection(connection)
    , m_window(window)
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

void X11DirectSaveSource::requestAnswer(Reply reply)
{
    X11SelectionReader::read(
        m_connection, "XdndSelection", X11Xdnd::directSaveProperty, kAnswerPatience,
        [reply](const std::optional<QByteArray>& answer) { reply(answer.value_or(QByteArray())); });
}

void X11DirectSaveSource::requestFallbackData(Reply reply)
{
    X11SelectionReader::read(
        m_connection, "XdndSelection", "application/octet-stream", kAnswerPatience,
        [reply](const std::optional<QByteArray>& bytes) { reply(bytes.value_or(QByteArray())); });
}
