#pragma once

#include <QStringList>
#include <QUuid>

#include <optional>

// The app's own clipboard of remote entries: a remote tab's copy puts entries here and leaves the
// general pasteboard alone; a local copy or cut empties it so the latest copy wins.
//
// One process-wide instance, main thread only. Nothing is saved.
class RemotePasteboard {
public:
    // The copied entries of one saved connection.
    struct Item {
        QUuid connectionID;
        QStringList remotePaths;
        QStringList names;

        friend bool operator==(const Item&, const Item&) = default;
    };

    static RemotePasteboard& shared();

    const std::optional<Item>& item() const { return m_item; }
    void setItem(std::optional<Item> item) { m_item = std::move(item); }

private:
    RemotePasteboard() = default;

    std::optional<Item> m_item;
};
