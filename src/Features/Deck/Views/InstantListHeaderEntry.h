#pragma once

#include <QString>

#include <functional>

// One of the owner's own commands at the head of a cascading folder menu: an action with an
// already localised title, or a separator line.
struct InstantListHeaderEntry {
    QString title;
    std::function<void()> handler; // empty: a separator

    static InstantListHeaderEntry action(const QString& title, std::function<void()> handler)
    {
        return {title, std::move(handler)};
    }
    static InstantListHeaderEntry separator() { return {}; }
    bool isSeparator() const { return !handler; }
};
