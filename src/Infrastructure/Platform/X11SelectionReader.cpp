#include "Infrastructure/Platform/X11SelectionReader.h"

#include "Infrastructure/Platform/X11Xdnd.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

class X11SelectionReader::Filter final : public QAbstractNativeEventFilter {
public:
    explicit Filter(X11SelectionReader& reader)
        : m_reader(reader)
    {
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        return eventType == "xcb_generic_event_t" && m_reader.take(message);
    }

private:
    X11SelectionReader& m_reader;
};

void X11SelectionReader::read(xcb_connection_t* connection, const char* selection,
                              const char* target, std::chrono::milliseconds patience, Answer answer)
{
    auto* reader = new X11SelectionReader(connection, std::move(answer));
    xcb_convert_selection(connection, reader->m_window, X11Xdnd::atom(connection, selection),
                          X11Xdnd::atom(connection, target), reader->m_property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    QTimer::singleShot(patience, reader, [reader] { reader->finish(std::nullopt); });
}

X11SelectionReader::X11SelectionReader(xcb_connection_t* connection, Answer answer)
    : QObject(QCoreApplication::instance())
    , m_connection(connection)
    , m_answer(std::move(answer))
    , m_property(X11Xdnd::atom(connection, "TESSAPLUME_SELECTION"))
    , m_incremental(X11Xdnd::atom(connection, "INCR"))
{
    // A window of its own, so that no other reader's or Qt's answers are taken for this one;
    // increments are announced as changes of its property.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    m_filter = new Filter(*this);
    QCoreApplication::instance()->installNativeEventFilter(m_filter);
}

X11SelectionReader::~X11SelectionReader()
{
    QCoreApplication::instance()->removeNativeEventFilter(m_filter);
    delete m_filter;
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

bool X11SelectionReader::take(void* message)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    const bool notified =
        type == XCB_SELECTION_NOTIFY
        && reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == m_window;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const bool incremented = type == XCB_PROPERTY_NOTIFY && m_receivingIncrements
                             && change->window == m_window && change->atom == m_property
                             && change->state == XCB_PROPERTY_NEW_VALUE;
    if (!notified && !incremented)
        return false;
    if (notified
        && reinterpret_cast<const xcb_selection_notify_event_t*>(event)->property == XCB_NONE) {
        finish(std::nullopt);
        return true;
    }
    // Read and delete: deleting the property asks the owner for the next increment.
    const auto reply = X11Xdnd::owned(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 1, m_window, m_property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                               nullptr));
    xcb_flush(m_connection);
    if (!reply) {
        finish(std::nullopt);
        return true;
    }
    const QByteArray chunk(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    if (notified && reply->type == m_incremental) {
        m_receivingIncrements = true;
        return true;
    }
    if (!m_receivingIncrements) {
        finish(chunk);
        return true;
    }
    if (chunk.isEmpty())
        finish(m_received);
    else
        m_received += chunk;
    return true;
}

void X11SelectionReader::finish(const std::optional<QByteArray>& value)
{
    if (!m_answer)
        return;
    const Answer answer = std::exchange(m_answer, {});
    deleteLater();
    answer(value);
}
