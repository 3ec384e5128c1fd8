#pragma once

#include "Features/Deck/ViewModels/DirectoryChildEntry.h"
#include "Features/Deck/Views/InstantListHeaderEntry.h"

#include <QColor>
#include <QList>
#include <QMenu>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class BookmarkItem;
class InstantListSource;

// The right-click menu of a deck entry: the owner's header entries, then the children of the
// entry's folder, each folder cascading into a submenu of its own. Every level is listed from disk
// on the blocking-work pool when it is about to open ("Checking…" until the listing arrives), so
// nothing is read until browsed and a silent mount never stops the window. Choosing a child (a
// folder row too) hands it to the source, when the source still exists, and then runs
// `onActivate`. As with any context menu, the release of the press that opened the menu chooses
// nothing unless the pointer has moved away first. Main thread only.
class InstantListMenu : public QMenu {
    Q_OBJECT

public:
    struct Options {
        QList<InstantListHeaderEntry> header;
        std::function<void()> onActivate;
        std::function<void(bool)> onMenuTracking; // root menu opening (true) and closing (false)
        // Row fill and title colour; the fill also chooses a light or dark look for every level.
        std::optional<QColor> background;
        std::optional<QColor> foreground;
    };

    // The palette of every level of the menu: `base` unchanged without a background; otherwise
    // the background with light-look texts (dark ones when its luminance is below 0.5), and the
    // foreground, when given, for the titles. Disabled entries (the empty folder's) take the
    // title colour at half opacity.
    static QPalette appearance(const QPalette& base, const std::optional<QColor>& background,
                               const std::optional<QColor>& foreground);

    // Asks the source for the root folder once; nothing when the source is gone or there is
    // neither a folder nor a header entry. The menu keeps the source only weakly.
    static std::unique_ptr<InstantListMenu> make(BookmarkItem& item,
                                                 const std::weak_ptr<InstantListSource>& source,
                                                 Options options, QWidget* parent = nullptr);

    // Runs the menu at `globalPosition` and returns when it has closed.
    void run(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InstantListMenu(std::weak_ptr<InstantListSource> source, Options options,
                    std::optional<QUrl> folder, QWidget* parent);
    void fillRoot();
    void fillFolder(QMenu& menu, const QUrl& folder);
    void fillChildren(QMenu& menu, const std::optional<QList<DirectoryChildEntry>>& children);
    void choose(const QUrl& url, bool isDirectory);
    // Whether a release at `globalPosition` merely ends the press that opened the menu.
    bool endsOpeningPress(const QPoint& globalPosition) const;

    std::weak_ptr<InstantListSource> m_source;
    Options m_options;
    std::optional<QUrl> m_folder;
    QPoint m_openedAt;
    bool m_openingPressHeld = false;
};
