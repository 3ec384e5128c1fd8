#include "Common/UI/SymbolIcon.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

struct SymbolEntry {
    QString themeName;
    // Drawn by the style when the icon theme has no such icon; SP_CustomBase means none.
    QStyle::StandardPixmap fallback = QStyle::SP_CustomBase;
};

const QHash<QString, SymbolEntry>& table()
{
    static const QHash<QString, SymbolEntry> entries{
        {"house", {"user-home", QStyle::SP_DirHomeIcon}},
        {"doc", {"folder-documents", QStyle::SP_FileIcon}},
        {"menubar.dock.rectangle", {"user-desktop", QStyle::SP_DesktopIcon}},
        {"arrow.down.circle", {"folder-download", QStyle::SP_ArrowDown}},
        {"square.grid.3x3", {"applications-other", QStyle::SP_DirIcon}},
        {"music.note", {"folder-music", QStyle::SP_MediaVolume}},
        {"photo", {"folder-pictures", QStyle::SP_FileIcon}},
        {"film", {"folder-videos", QStyle::SP_MediaPlay}},
        {"gearshape", {"preferences-system", QStyle::SP_FileDialogDetailedView}},
        {"chevron.right", {"go-next", QStyle::SP_ArrowRight}},
        {"network", {"network-workgroup", QStyle::SP_DriveNetIcon}},
        {"lock.shield", {"security-high", QStyle::SP_DriveNetIcon}},
        {"lock.network", {"network-wired", QStyle::SP_DriveNetIcon}},
        {"cloud", {"weather-overcast", QStyle::SP_DriveNetIcon}},
        {"checkmark", {"object-select", QStyle::SP_DialogApplyButton}},
        {"lock.fill", {"changes-prevent", QStyle::SP_CustomBase}},
        {"rectangle.3.group", {"view-grid", QStyle::SP_FileDialogListView}},
        {"macwindow.on.rectangle", {"window-new", QStyle::SP_TitleBarNormalButton}},
        {"books.vertical", {"accessories-dictionary", QStyle::SP_ComputerIcon}},
        {"exclamationmark.triangle.fill", {"dialog-warning", QStyle::SP_MessageBoxWarning}},
        {"checkmark.circle.fill", {"emblem-ok", QStyle::SP_DialogApplyButton}},
        {"arrow.uturn.forward.circle.fill", {"go-jump", QStyle::SP_ArrowForward}},
        {"xmark.circle", {"process-stop", QStyle::SP_DialogCancelButton}},
        {"tray", {"mail-folder-inbox", QStyle::SP_DriveHDIcon}},
        {"arrow.left.arrow.right", {"network-transmit-receive", QStyle::SP_BrowserReload}},
        {"arrow.uturn.backward", {"edit-undo", QStyle::SP_ArrowBack}},
        {"arrow.right.doc.on.clipboard", {"edit-cut", QStyle::SP_FileDialogToParent}},
        {"doc.on.doc", {"edit-copy", QStyle::SP_FileIcon}},
        {"trash", {"user-trash", QStyle::SP_TrashIcon}},
        {"trash.slash", {"edit-delete", QStyle::SP_TrashIcon}},
        {"pencil", {"document-edit", QStyle::SP_FileDialogDetailedView}},
        {"folder.badge.plus", {"folder-new", QStyle::SP_FileDialogNewFolder}},
        {"doc.badge.plus", {"document-new", QStyle::SP_FileIcon}},
        {"link", {"insert-link", QStyle::SP_FileLinkIcon}},
        {"archivebox", {"package-x-generic", QStyle::SP_DirClosedIcon}},
        {"wand.and.stars", {"image-x-generic", QStyle::SP_FileIcon}},
        {"photo", {"image-x-generic", QStyle::SP_FileIcon}},
        {"photo.on.rectangle", {"image-x-generic", QStyle::SP_FileIcon}},
        {"scalemass", {"drive-harddisk", QStyle::SP_DriveHDIcon}},
        {"exclamationmark.triangle", {"dialog-warning", QStyle::SP_MessageBoxWarning}},
        {"info.circle", {"dialog-information", QStyle::SP_MessageBoxInformation}},
        {"folder.badge.gearshape", {"folder", QStyle::SP_DirIcon}},
        {"app", {"application-x-executable", QStyle::SP_DesktopIcon}},
        {"square.split.2x1", {"view-dual", QStyle::SP_FileDialogDetailedView}},
        {"play.fill", {"media-playback-start", QStyle::SP_MediaPlay}},
        {"pause.fill", {"media-playback-pause", QStyle::SP_MediaPause}},
        {"folder", {"folder", QStyle::SP_DirIcon}},
        {"chevron.left", {"go-previous", QStyle::SP_ArrowLeft}},
        {"xmark", {"window-close", QStyle::SP_TitleBarCloseButton}},
    };
    return entries;
}

// Style pictures standing in for the freedesktop action icons the toolbar uses, for when no
// installed theme has them: Qt draws these itself.
QStyle::StandardPixmap styleFallback(const QString& themeName)
{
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
    return fallbacks.value(themeName, QStyle::SP_CustomBase);
}

} // namespace

namespace SymbolIcon {

QIcon themed(const QString& themeName)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    const QStyle::StandardPixmap fallback = styleFallback(themeName);
    if (fallback == QStyle::SP_CustomBase)
        return {};
    return QApplication::style()->standardIcon(fallback);
}

QIcon icon(const QString& symbol)
{
    const auto it = table().constFind(symbol);
    if (it == table().cend())
        return {};
    if (QIcon::hasThemeIcon(it->themeName))
        return QIcon::fromTheme(it->themeName);
    if (it->fallback == QStyle::SP_CustomBase)
        return {};
    return QApplication::style()->standardIcon(it->fallback);
}

} // namespace SymbolIcon
