#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

struct xcb_connection_t;

// Reads one target of an X selection ("XdndSelection" as "XdndDirectSave0") without waiting on
// the main thread: the request goes out at once, and the owner's answer, however long it takes
// (a source that extracts a large file before it answers), arrives through the app's event loop,
// in one piece or in increments (INCR). Main thread; the reader deletes itself once it has
// answered.
class X11SelectionReader final : public QObject {
public:
    // The answer: the target's bytes; none when the owner refused, did not answer within
    // `patience`, or the display went.
    using Answer = std::function<void(const std::optional<QByteArray>&)>;

    static void read(xcb_connection_t* connection, const char* selection, const char* target,
                     std::chrono::milliseconds patience, Answer answer);

    ~X11SelectionReader() override;

private:
    X11SelectionReader(xcb_connection_t* connection, Answer answer);
    class Filter;
    bool take(void* event);
    void finish(const std::optional<QByteArray>& value);

    xcb_connection_t* m_connection;
    Answer m_answer;
    quint32 m_window = 0;
    quint32 m_property = 0;
    quint32 m_incremental = 0;
    bool m_receivingIncrements = false;
    QByteArray m_received;
    Filter* m_filter = nullptr;
};
