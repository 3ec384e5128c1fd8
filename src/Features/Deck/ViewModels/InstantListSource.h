#pragma once

#include <QUrl>

#include <optional>

class BookmarkItem;

// What a cascading folder menu needs from its owner. Called on the main thread.
class InstantListSource {
public:
    virtual ~InstantListSource() = default;

    // The folder whose contents form the root menu of `item`; nothing for no menu.
    virtual std::optional<QUrl> instantListRootURL(BookmarkItem& item) = 0;
    // Acts on a chosen child of the menu.
    virtual void openChild(const QUrl& url, bool isDirectory) = 0;
};
