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
    };
    return entries;
}

} // namespace

namespace SymbolIcon {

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
