#pragma once

#include <QUrl>

#include <memory>
#include <optional>

class BookmarkItem;

// What a cascading folder menu needs from its owner. Called on the main thread.
//
// A menu runs its own event loop, during which its owner may rebuild what it shows and destroy
// the source; so a menu holds its source only through `weakReference()` and asks it nothing once
// it is gone.
class InstantListSource {
public:
    InstantListSource() = default;
    InstantListSource(const InstantListSource&) = delete;
    InstantListSource& operator=(const InstantListSource&) = delete;
    virtual ~InstantListSource() = default;

    // The folder whose contents form the root menu of `item`; nothing for no menu.
    virtual std::optional<QUrl> instantListRootURL(BookmarkItem& item) = 0;
    // Acts on a chosen child of the menu.
    virtual void openChild(const QUrl& url, bool isDirectory) = 0;

    // A reference that expires when this source is destroyed; it never keeps the source alive.
    std::weak_ptr<InstantListSource> weakReference()
    {
        return std::shared_ptr<InstantListSource>(m_lifetime, this);
    }

private:
    const std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};
