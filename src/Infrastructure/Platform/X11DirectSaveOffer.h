#pragma once

#include "Infrastructure/Platform/DirectSaveOffer.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;

// A direct save offered from this app under X11. Targets read and write the "XdndDirectSave0"
// property of the window that owns the drag selection ("XdndSelection"): Qt's own selection
// window while one of our drags runs. The answer to the target's request travels as the drag's
// "XdndDirectSave0" data, which Qt serves from the drag's QMimeData. Main thread.
class X11DirectSaveOffer final : public DirectSaveOffer {
public:
    // The offer of the drag this app runs now; none off X11.
    static std::unique_ptr<DirectSaveOffer> forRunningDrag();
    // Whether the app runs on X11, where other programs take direct saves.
    static bool isAvailable();

    // Over `connection`; `window` is the drag's source window, none (0) to look it up from the
    // drag selection at announce().
    X11DirectSaveOffer(xcb_connection_t* connection, quint32 window);
    // Takes the property away: a later drag of other data must not look like a direct save.
    ~X11DirectSaveOffer() override;

    bool announce(const QByteArray& fileName) override;
    std::optional<QByteArray> destination() override;

private:
    xcb_connection_t* m_connection;
    quint32 m_window;
    QByteArray m_announced;
};
