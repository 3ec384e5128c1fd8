/*
 * Turns two kinds of name into icons: the app's own symbol names, looked up in one table, and
 * plain icon theme names, looked up in a smaller one. In both cases the installed icon theme is
 * asked first and the tables only supply what to use when it has no such icon. The tables are
 * built on first use and stay constant, while theme, style and palette are read again on each
 * call. A name with no entry and no theme icon gives a null icon, so callers need no error
 * handling but may end up with an empty picture.
 */
#include "Common/UI/SymbolIcon.h"

#include "Common/UI/SymbolGlyph.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

#include <optional>

namespace {

using Shape = SymbolGlyph::Shape;

// What stands in for one symbol: the icon theme's icon of that freedesktop name, else a picture
// the style draws, else one of our own drawings. Every symbol the app uses has one of the two.
struct SymbolEntry {
    // Not unique among entries: "house" and "house.fill" both name "user-home" and look the same
    // when the theme has it.
    QString themeName;
    // SP_CustomBase marks the absence of a style picture. It is where Qt's range for custom
    // pixmaps begins, not a picture of its own, so it must not reach standardIcon().
    QStyle::StandardPixmap fallback = QStyle::SP_CustomBase;
    // When set, it is used instead of `fallback`, which then holds only the marker.
    std::optional<Shape> glyph;
};

// An entry that relies on the style; with no glyph set, icon() goes on to `fallback`. The theme
// name must be Latin-1 text, as for drawn().
SymbolEntry styled(const char* themeName, QStyle::StandardPixmap fallback)
{
    return {QString::fromLatin1(themeName), fallback, std::nullopt};
}

// An entry for a symbol with a drawing of its own. Since its `fallback` is only the marker, icon()
// has to look at the glyph first.
SymbolEntry drawn(const char* themeName, Shape glyph)
{
    return {QString::fromLatin1(themeName), QStyle::SP_CustomBase, glyph};
}

// Both icon() and knownSymbols() read this one hash, so a symbol added here is drawn and listed
// without further changes. The reference stays valid until the program's static objects are
// destroyed, and iterators from separate calls belong to the same container and can be compared.
const QHash<QString, SymbolEntry>& table()
{
    using S = QStyle;
    // Keys are matched exactly, including case and suffix: "star.fill" is found, "star" is not. A
    // key must appear only once, since a hash keeps a single value for it. Choose styled() when a
    // QStyle picture comes close enough and drawn() when the symbol needs a shape of its own; a
    // shape can serve several symbols, as the magnifier does for "magnifyingglass" and
    // "doc.text.magnifyingglass".
    static const QHash<QString, SymbolEntry> entries{
        // Places
        {"house", styled("user-home", S::SP_DirHomeIcon)},
        {"house.fill", styled("user-home", S::SP_DirHomeIcon)},
        {"doc", styled("folder-documents", S::SP_FileIcon)},
        {"doc.fill", styled("text-x-generic", S::SP_FileIcon)},
        {"doc.text.fill", styled("text-x-generic", S::SP_FileIcon)},
        {"menubar.dock.rectangle", styled("user-desktop", S::SP_DesktopIcon)},
        {"arrow.down.circle", styled("folder-download", S::SP_ArrowDown)},
        {"square.grid.3x3", styled("applications-other", S::SP_DirIcon)},
        {"square.grid.2x2", styled("view-grid", S::SP_FileDialogListView)},
        {"music.note", styled("folder-music", S::SP_MediaVolume)},
        {"photo", styled("image-x-generic", S::SP_FileIcon)},
        // Not the picture of "photo": lossless and lossy conversions show apart.
        {"photo.on.rectangle", drawn("emblem-photos", Shape::photos)},
        {"film", styled("folder-videos", S::SP_MediaPlay)},
        {"film.fill", styled("video-x-generic", S::SP_MediaPlay)},
        {"tv", styled("video-display", S::SP_DesktopIcon)},
        {"folder", styled("folder", S::SP_DirIcon)},
        {"folder.fill", styled("folder", S::SP_DirIcon)},
        {"folder.badge.gearshape", styled("folder", S::SP_DirIcon)},
        {"folder.badge.person.crop", styled("user-home", S::SP_DirHomeIcon)},
        {"folder.badge.plus", styled("folder-new", S::SP_FileDialogNewFolder)},
        {"plus.rectangle.on.folder", styled("folder-new", S::SP_FileDialogNewFolder)},
        {"internaldrive", styled("drive-harddisk", S::SP_DriveHDIcon)},
        {"externaldrive", styled("drive-removable-media", S::SP_DriveHDIcon)},
        {"externaldrive.connected.to.line.below", styled("network-server", S::SP_DriveNetIcon)},
        {"network", styled("network-workgroup", S::SP_DriveNetIcon)},
        {"lock.shield", styled("security-high", S::SP_DriveNetIcon)},
        {"lock.network", styled("network-wired", S::SP_DriveNetIcon)},
        {"cloud", styled("weather-overcast", S::SP_DriveNetIcon)},
        {"cloud.fill", styled("weather-overcast", S::SP_DriveNetIcon)},
        {"icloud", styled("weather-overcast", S::SP_DriveNetIcon)},
        {"icloud.and.arrow.down", styled("folder-download", S::SP_ArrowDown)},
        {"icloud.slash", styled("network-offline", S::SP_DriveNetIcon)},
        {"globe", drawn("applications-internet", Shape::globe)},
        {"building.2.fill", styled("network-workgroup", S::SP_ComputerIcon)},
        {"app", styled("application-x-executable", S::SP_DesktopIcon)},
        {"arrow.up.forward.app", styled("system-run", S::SP_CommandLink)},
        {"terminal.fill", styled("utilities-terminal", S::SP_ComputerIcon)},
        // The deck, the sidebar and the tray
        {"star.fill", drawn("starred", Shape::star)},
        {"clock", drawn("document-open-recent", Shape::clock)},
        {"clock.arrow.circlepath", drawn("document-open-recent", Shape::clock)},
        {"plus", drawn("list-add", Shape::plus)},
        {"minus", drawn("list-remove", Shape::minus)},
        {"plus.square.on.square", drawn("tab-new", Shape::plus)},
        {"rectangle.stack.badge.plus", drawn("list-add", Shape::plus)},
        {"heart.fill", drawn("emblem-favorite", Shape::heart)},
        {"bookmark.fill", drawn("bookmark-new", Shape::bookmark)},
        {"tag.fill", drawn("tag", Shape::tag)},
        {"flag.fill", drawn("flag", Shape::flag)},
        {"envelope.fill", drawn("mail-unread", Shape::envelope)},
        {"lock.fill", drawn("changes-prevent", Shape::lock)},
        {"eye", drawn("view-visible", Shape::eye)},
        {"magnifyingglass", drawn("edit-find", Shape::magnifier)},
        {"magnifyingglass.circle", drawn("system-search", Shape::magnifier)},
        {"doc.text.magnifyingglass", drawn("edit-find", Shape::magnifier)},
        {"circle.fill", drawn("media-record", Shape::dot)},
        {"ellipsis.circle", drawn("view-more", Shape::ellipsis)},
        {"gear", styled("preferences-system", S::SP_FileDialogDetailedView)},
        {"gearshape", styled("preferences-system", S::SP_FileDialogDetailedView)},
        {"hammer.fill", styled("applications-engineering", S::SP_FileDialogDetailedView)},
        {"wrench.and.screwdriver.fill",
         styled("applications-engineering", S::SP_FileDialogDetailedView)},
        {"slider.horizontal.below.rectangle", styled("configure", S::SP_FileDialogDetailedView)},
        {"briefcase", styled("applications-office", S::SP_DirIcon)},
        {"briefcase.fill", styled("applications-office", S::SP_DirIcon)},
        {"books.vertical", styled("accessories-dictionary", S::SP_ComputerIcon)},
        {"books.vertical.fill", styled("accessories-dictionary", S::SP_ComputerIcon)},
        {"graduationcap.fill", styled("applications-education", S::SP_DirIcon)},
        {"paperplane.fill", styled("mail-send", S::SP_ArrowRight)},
        {"phone.fill", styled("call-start", S::SP_MediaVolume)},
        {"chevron.left.forwardslash.chevron.right", styled("text-x-script", S::SP_FileIcon)},
        {"paintbrush.fill", styled("applications-graphics", S::SP_DesktopIcon)},
        {"paintpalette", styled("preferences-desktop-theme", S::SP_DesktopIcon)},
        {"paperclip", styled("mail-attachment", S::SP_FileLinkIcon)},
        {"leaf.fill", styled("folder", S::SP_DirIcon)},
        {"cart.fill", styled("folder", S::SP_DirIcon)},
        {"creditcard.fill", styled("folder", S::SP_DirIcon)},
        {"rectangle.3.group", styled("view-grid", S::SP_FileDialogListView)},
        {"macwindow.on.rectangle", styled("window-new", S::SP_TitleBarNormalButton)},
        {"square.split.2x1", styled("view-dual", S::SP_FileDialogDetailedView)},
        {"list.bullet.indent", styled("view-list-tree", S::SP_FileDialogListView)},
        // Commands and states
        {"chevron.right", styled("go-next", S::SP_ArrowRight)},
        {"chevron.left", styled("go-previous", S::SP_ArrowLeft)},
        {"chevron.up", styled("go-up", S::SP_ArrowUp)},
        {"chevron.down", styled("go-down", S::SP_ArrowDown)},
        {"arrow.up", styled("go-up", S::SP_ArrowUp)},
        {"arrow.up.to.line", styled("go-top", S::SP_ArrowUp)},
        {"arrow.clockwise", styled("view-refresh", S::SP_BrowserReload)},
        {"arrow.up.forward.square", styled("document-open", S::SP_DialogOpenButton)},
        {"checkmark", styled("object-select", S::SP_DialogApplyButton)},
        {"checkmark.circle.fill", styled("emblem-ok", S::SP_DialogApplyButton)},
        {"exclamationmark.triangle", styled("dialog-warning", S::SP_MessageBoxWarning)},
        {"exclamationmark.triangle.fill", styled("dialog-warning", S::SP_MessageBoxWarning)},
        {"info.circle", styled("dialog-information", S::SP_MessageBoxInformation)},
        // "help-about" is a star in GNOME's theme; the dialog's question is a question mark
        // in every theme.
        {"questionmark.circle", styled("dialog-question", S::SP_MessageBoxQuestion)},
        {"arrow.uturn.forward.circle.fill", styled("go-jump", S::SP_ArrowForward)},
        {"xmark", styled("window-close", S::SP_TitleBarCloseButton)},
        {"xmark.circle", styled("process-stop", S::SP_DialogCancelButton)},
        {"xmark.circle.fill", styled("edit-clear", S::SP_DialogCancelButton)},
        {"xmark.octagon.fill", styled("dialog-error", S::SP_MessageBoxCritical)},
        {"tray", styled("mail-folder-inbox", S::SP_DriveHDIcon)},
        {"tray.fill", styled("mail-folder-inbox", S::SP_DriveHDIcon)},
        {"arrow.left.arrow.right", styled("network-transmit-receive", S::SP_BrowserReload)},
        {"arrow.left.arrow.right.circle", styled("network-transmit-receive", S::SP_BrowserReload)},
        {"arrow.uturn.backward", styled("edit-undo", S::SP_ArrowBack)},
        {"arrow.right.doc.on.clipboard", styled("edit-cut", S::SP_FileDialogToParent)},
        {"scissors", styled("edit-cut", S::SP_FileDialogToParent)},
        {"doc.on.doc", styled("edit-copy", S::SP_FileIcon)},
        {"doc.on.clipboard", styled("edit-paste", S::SP_DialogSaveButton)},
        {"square.and.arrow.down", styled("document-save", S::SP_DialogSaveButton)},
        {"square.and.arrow.down.on.square", styled("document-save", S::SP_DialogSaveButton)},
        {"square.and.arrow.up", styled("document-send", S::SP_ArrowUp)},
        {"trash", styled("user-trash", S::SP_TrashIcon)},
        {"trash.slash", styled("edit-delete", S::SP_TrashIcon)},
        {"trash.square", styled("edit-delete", S::SP_TrashIcon)},
        {"pencil", styled("document-edit", S::SP_FileDialogDetailedView)},
        {"doc.badge.plus", styled("document-new", S::SP_FileIcon)},
        {"link", styled("insert-link", S::SP_FileLinkIcon)},
        {"archivebox", styled("package-x-generic", S::SP_DirClosedIcon)},
        {"archivebox.fill", styled("package-x-generic", S::SP_DirClosedIcon)},
        {"wand.and.stars", styled("image-x-generic", S::SP_FileIcon)},
        {"scalemass", styled("drive-harddisk", S::SP_DriveHDIcon)},
        {"eject.fill", styled("media-eject", S::SP_ArrowUp)},
        {"play.fill", styled("media-playback-start", S::SP_MediaPlay)},
        {"pause.fill", styled("media-playback-pause", S::SP_MediaPause)},
    };
    return entries;
}

// Style pictures standing in for the freedesktop action icons the toolbar uses, for when no
// installed theme has them: Qt draws these itself.
QStyle::StandardPixmap styleFallback(const QString& themeName)
{
    // Keyed by theme name, not by symbol, and independent of table(), so the same theme name can
    // lead to different pictures. Without a theme icon, themed("edit-find") gives the style's
    // contents view, while icon("magnifyingglass") draws the magnifier. SP_ArrowBack and
    // SP_ArrowForward follow the layout direction and swap sides in a right-to-left layout, unlike
    // the SP_ArrowLeft and SP_ArrowRight that table() gives the chevrons.
    static const QHash<QString, QStyle::StandardPixmap> fallbacks{
        {"go-previous", QStyle::SP_ArrowBack},
        {"go-next", QStyle::SP_ArrowForward},
        {"go-up", QStyle::SP_ArrowUp},
        {"edit-copy", QStyle::SP_FileIcon},
        {"edit-paste", QStyle::SP_DialogSaveButton},
        {"folder-new", QStyle::SP_FileDialogNewFolder},
        {"document-send", QStyle::SP_ArrowRight},
        {"edit-undo", QStyle::SP_ArrowBack},
        {"user-trash", QStyle::SP_TrashIcon},
        {"preferences-desktop-display", QStyle::SP_DesktopIcon},
        {"document-preview", QStyle::SP_FileDialogContentsView},
        {"view-list-icons", QStyle::SP_FileDialogListView},
        {"view-list-details", QStyle::SP_FileDialogDetailedView},
        {"view-list-tree", QStyle::SP_FileDialogInfoView},
        {"utilities-terminal", QStyle::SP_ComputerIcon},
        {"edit-find", QStyle::SP_FileDialogContentsView},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"view-right-new", QStyle::SP_FileDialogInfoView},
    };
    // The default is the same marker that SymbolEntry uses, so the caller can tell a missing entry
    // from a real picture.
    return fallbacks.value(themeName, QStyle::SP_CustomBase);
}

} // namespace

namespace SymbolIcon {

// Takes a theme name such as "go-up", not a symbol name. It never draws a glyph, so its only
// substitutes are the style pictures listed in styleFallback().
QIcon themed(const QString& themeName)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    const QStyle::StandardPixmap fallback = styleFallback(themeName);
    // For example, "edit-cut" has no entry there: without a theme icon this returns a null icon,
    // although icon("scissors"), which uses the same theme name, still gets a style picture from
    // table().
    if (fallback == QStyle::SP_CustomBase)
        return {};
    return QApplication::style()->standardIcon(fallback);
}

// Resolves a symbol in a fixed order: theme icon, own drawing, style picture. For "star.fill" that
// means the theme's "starred" if there is one, else the star shape; for "trash" it means
// "user-trash", else SP_TrashIcon. A QApplication must exist, since its palette and style are
// used.
QIcon icon(const QString& symbol)
{
    const auto it = table().constFind(symbol);
    // An unknown symbol ends here, before its name could be tried as a theme name.
    if (it == table().cend())
        return {};
    if (QIcon::hasThemeIcon(it->themeName))
        return QIcon::fromTheme(it->themeName);
    // The colour is painted into the pixmaps, so an icon obtained earlier keeps its old colour
    // when the palette changes, for instance from light to dark; the caller has to ask again.
    // Theme icons and style pictures do not take this colour.
    if (it->glyph)
        return SymbolGlyph::icon(*it->glyph, QApplication::palette().color(QPalette::WindowText));
    // Only styled() entries get this far, so `fallback` is a real style picture here and not the
    // marker.
    return QApplication::style()->standardIcon(it->fallback);
}

// Lists the symbols that icon() accepts, whichever way each one is drawn. Names that only
// styleFallback() knows, such as "view-list-icons", are not included.
QStringList knownSymbols()
{
    // The order is that of the hash, which is arbitrary and can differ between runs; sort the list
    // where a stable order matters.
    return table().keys();
}

} // namespace SymbolIcon
