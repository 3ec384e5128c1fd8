#pragma once

#include "Infrastructure/Platform/DirectSaveSource.h"

#include <QtGlobal>

#include <chrono>

#include <memory>

class QMimeData;
struct xcb_connection_t;

// The source of a direct save dropped on this app under X11. The protocol keeps the suggested
// name and the target's URI in the "XdndDirectSave0" property of the source's window: the window
// that owns the drag selection ("XdndSelection") while the drag lasts. Its answer comes as the
// drop's "XdndDirectSave0" data, which is read from the source without waiting on the main
// thread: the source saves before it answers. Main thread.
class X11DirectSaveSource final : public DirectSaveSource {
public:
    // The source of the drag now dropped with `data`; none off X11 or while no program owns the
    // drag selection.
    static std::unique_ptr<DirectSaveSource> forDrop(const QMimeData& data);
    // Whether the app runs on X11, where direct saves can arrive.
    static bool isAvailable();

    // How long a source may take to save before its answer counts as missing.
    static constexpr std::chrono::minutes kAnswerPatience{10};

    // Over `connection`, with the source's `window`.
    X11DirectSaveSource(xcb_connection_t* connection, quint32 window);

    std::optional<QByteArray> suggestedName() override;
    bool offer(const QByteArray& fileURI) override;
    void requestAnswer(Reply reply) override;
    void requestFallbackData(Reply reply) override;

private:
    xcb_connection_t* m_connection;
    quint32 m_window;
};
