#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"

#include "Common/Utilities/FixedShortcuts.h"
#include "Domain/Support/Localization.h"

namespace {

using C = PanelMenuCommand;
using Entry = ContextMenuEntry;

Entry command(C id, const char* titleKey, const char* symbol, const QList<QUrl>& urls = {})
{
    Entry entry;
    entry.command = id;
    entry.titleKey = QString::fromLatin1(titleKey);
    entry.symbol = QString::fromLatin1(symbol);
    entry.urls = urls;
    return entry;
}

Entry withShortcut(Entry entry, ShortcutAction shortcut)
{
    entry.shortcut = shortcut;
    return entry;
}

Entry withKey(Entry entry, const QKeySequence& key)
{
    entry.key = key;
    return entry;
}

QKeySequence keys(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeySequence(QKeyCombination(modifiers, key));
}

QUrl parentOf(const QUrl& url)
{
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::RemoveFilename)
        .adjusted(QUrl::StripTrailingSlash);
}

Entry openWithEntry(const MenuContext& context, const QList<QUrl>& urls)
{
    Entry submenu = command(C::openWith, "filelist.menu.open_with", "arrow.up.forward.app", urls);
    submenu.kind = Entry::Kind::submenu;
    submenu.enabled = !urls.isEmpty();
    bool afterDefault = false;
    for (const ApplicationRecord& app : context.applications) {
        Entry entry = command(C::openWithApplication, "", "", urls);
        entry.titleKey.clear();
        entry.title = app.isDefault ? app.name + u' '
                                          + L10n::text("filelist.menu.open_with.default_suffix")
                                    : app.name;
        entry.icon = app.icon;
        entry.applicationID = app.id;
        if (afterDefault) {
            submenu.children.append(Entry::separator());
            afterDefault = false;
        }
        submenu.children.append(entry);
        afterDefault = app.isDefault && context.applications.size() > 1;
    }
    if (context.isCheckingDisk) {
        Entry checking = command(C::openWithChecking, "filelist.menu.open_with.checking", "");
        checking.enabled = false;
        submenu.children.append(checking);
    }
    if (!context.applications.isEmpty() || context.isCheckingDisk)
        submenu.children.append(Entry::separator());
    submenu.children.append(
        command(C::openWithOther, "filelist.menu.open_with.other", "ellipsis.circle", urls));
    return submenu;
}

Entry quickConvertEntry(const MenuContext& context, const QList<QUrl>& images)
{
    Entry submenu = command(C::quickConvert, "image_convert.menu.quick", "wand.and.stars", images);
    submenu.kind = Entry::Kind::submenu;
    for (ImageFormat format : context.encodableFormats) {
        const bool photo = format == ImageFormat::jpeg || format == ImageFormat::heic
                           || format == ImageFormat::webp;
        Entry entry =
            command(C::quickConvertFormat, "", photo ? "photo" : "photo.on.rectangle", images);
        entry.titleKey = displayNameKey(format);
        entry.format = format;
        submenu.children.append(entry);
    }
    return submenu;
}

QList<Entry> selectionMenu(const MenuContext& context)
{
    QList<QUrl> urls;
    QList<QUrl> images;
    bool allFolders = true;
    QList<QUrl> cloudOnly;
    QList<QUrl> cloudDownloaded;
    for (const MenuContext::Item& item : context.selection) {
        urls.append(item.url);
        if (item.isImage)
            images.append(item.url);
        allFolders = allFolders && item.isDirectory;
        if (item.isCloudOnly)
            cloudOnly.append(item.url);
        if (item.isCloudDownloaded)
            cloudDownloaded.append(item.url);
    }
    const QList<QUrl> first{urls.first()};
    const bool searching = context.presentation == MenuContext::Presentation::searchResults;
    const bool trash = context.folderIsTrash && !searching;
    const bool oneApplication =
        context.selection.size() == 1 && context.selection.first().isApplication;

    QList<Entry> menu;
    if (searching) {
        menu.append(command(C::openContainingFolder, "filelist.menu.open_containing_folder",
                            "folder", {parentOf(urls.first())}));
        menu.append(command(C::openContainingFolderInNewTab,
                            "filelist.menu.open_containing_folder_new_tab",
                            "plus.rectangle.on.folder", {parentOf(urls.first())}));
        menu.append(Entry::separator());
    }
    menu.append(withShortcut(command(C::open, "filelist.menu.open", "arrow.up.forward.square", first),
                             ShortcutAction::fileOpen));
    menu.append(openWithEntry(context, urls));
    menu.append(withKey(command(C::quickLook, "filelist.menu.quick_look", "eye", urls),
                        keys(Qt::NoModifier, Qt::Key_Space)));
    menu.append(withKey(command(C::properties, "filelist.menu.properties", "info.circle", urls),
                        keys(Qt::ControlModifier, Qt::Key_I)));
    if (!cloudOnly.isEmpty())
        menu.append(command(C::download, "filelist.menu.download", "icloud.and.arrow.down",
                            cloudOnly));
    if (!cloudDownloaded.isEmpty())
        menu.append(command(C::removeDownload, "filelist.menu.remove_download", "icloud.slash",
                            cloudDownloaded));
    menu.append(Entry::separator());

    if (trash) {
        // Trashed items go back or go for good; everything that would change them in place
        // is left out, and trashing them again would lose where they came from.
        menu.append(withShortcut(command(C::copy, "filelist.menu.copy", "doc.on.doc", urls),
                                 ShortcutAction::fileCopy));
        menu.append(Entry::separator());
        menu.append(command(C::putBack, "filelist.menu.put_back", "arrow.uturn.backward", urls));
        menu.append(withShortcut(
            command(C::deleteImmediately, "menu.delete_immediately", "trash.slash", urls),
            ShortcutAction::fileDeleteImmediately));
        return menu;
    }

    menu.append(withShortcut(command(C::rename, "filelist.menu.rename", "pencil", first),
                             ShortcutAction::fileRename));
    menu.append(withShortcut(
        command(C::duplicate, "filelist.menu.duplicate", "plus.square.on.square", urls),
        ShortcutAction::fileDuplicate));
    menu.append(command(C::makeSymbolicLink, "filelist.menu.create_alias", "link", urls));
    menu.append(Entry::separator());
    menu.append(withShortcut(command(C::copy, "filelist.menu.copy", "doc.on.doc", urls),
                             ShortcutAction::fileCopy));
    menu.append(withShortcut(command(C::cut, "filelist.menu.cut", "scissors", urls),
                             ShortcutAction::fileCut));
    menu.append(command(C::share, "filelist.menu.share", "square.and.arrow.up", urls));
    menu.append(command(C::compress, "filelist.menu.compress", "archivebox", urls));

    // Conversion only for images lying directly in the folder shown, never in search results.
    // Compared as paths: a select-all of a big folder of photos would spend long on URL edits.
    bool imagesHere = !images.isEmpty() && !searching && context.folder.isLocalFile();
    QString folderPath = context.folder.toLocalFile();
    if (!folderPath.endsWith(u'/'))
        folderPath += u'/';
    for (const QUrl& image : std::as_const(images)) {
        if (!imagesHere)
            break;
        const QString path = image.toLocalFile();
        imagesHere = path.size() > folderPath.size() && path.startsWith(folderPath)
                     && path.indexOf(u'/', folderPath.size()) < 0;
    }
    if (imagesHere) {
        menu.append(Entry::separator());
        menu.append(quickConvertEntry(context, images));
        menu.append(command(C::convertImages, "image_convert.menu.dialog",
                            "slider.horizontal.below.rectangle", images));
    }
    if (allFolders) {
        menu.append(Entry::separator());
        menu.append(command(C::addToDeck, "filelist.menu.add_to_tessaplume",
                            "rectangle.stack.badge.plus", urls));
    }
    menu.append(Entry::separator());
    menu.append(withShortcut(command(C::moveToTrash, "filelist.menu.move_to_trash", "trash", urls),
                             ShortcutAction::fileMoveToTrash));
    menu.append(withShortcut(
        command(C::deleteImmediately, "menu.delete_immediately", "trash.slash", urls),
        ShortcutAction::fileDeleteImmediately));
    if (oneApplication)
        menu.append(command(C::deleteApplication, "filelist.menu.delete_application",
                            "trash.square", urls));
    menu.append(Entry::separator());
    menu.append(command(C::reveal, "filelist.menu.reveal_in_file_manager", "folder", urls));
    menu.append(Entry::separator());
    Entry heading = command(C::tagsHeading, "filelist.menu.tags", "");
    heading.kind = Entry::Kind::heading;
    heading.enabled = false;
    menu.append(heading);
    Entry row = command(C::tagRow, "", "", urls);
    row.kind = Entry::Kind::tagRow;
    row.tagsCarriedByAll = context.tagsCarriedByAll;
    menu.append(row);
    return menu;
}

void disable(QList<Entry>& entries)
{
    for (Entry& entry : entries) {
        if (entry.kind != Entry::Kind::separator)
            entry.enabled = false;
        entry.urls.clear();
        disable(entry.children);
    }
}

// The selection's entries while the items are read: the menu keeps its shape as they arrive,
// and nothing can act on items not known yet.
QList<Entry> readingSelectionMenu(const MenuContext& context)
{
    MenuContext placeholder = context;
    placeholder.selection = {MenuContext::Item{}};
    placeholder.isCheckingDisk = true;
    QList<Entry> menu = selectionMenu(placeholder);
    disable(menu);
    return menu;
}

QList<Entry> emptyAreaMenu(const MenuContext& context)
{
    const QList<QUrl> folder{context.folder};
    QList<Entry> menu;
    // The key the Go menu carries out, so the hint is one that works here.
    menu.append(withKey(command(C::goUp, "filelist.menu.go_up", "arrow.up.to.line"),
                        FixedShortcuts::key(FixedCommand::goUp)));
    Entry back = withKey(command(C::goBack, "filelist.menu.go_back", "chevron.left"),
                         keys(Qt::NoModifier, Qt::Key_Backspace));
    back.enabled = context.canGoBack;
    menu.append(back);
    menu.append(Entry::separator());
    if (context.folderIsTrash) {
        menu.append(command(C::emptyTrash, "filelist.menu.empty_trash", "trash", folder));
        menu.append(Entry::separator());
    } else {
        menu.append(
            withKey(command(C::newFolder, "filelist.menu.new_folder", "folder.badge.plus", folder),
                    keys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_N)));
        menu.append(
            command(C::newDocument, "filelist.menu.new_document", "doc.badge.plus", folder));
        menu.append(withShortcut(
            command(C::paste, "filelist.menu.paste", "doc.on.clipboard", folder),
            ShortcutAction::filePaste));
        menu.append(Entry::separator());
    }
    menu.append(withKey(command(C::selectAll, "filelist.menu.select_all", "", folder),
                        keys(Qt::ControlModifier, Qt::Key_A)));
    Entry hidden = withKey(
        command(C::toggleHiddenFiles, "filelist.menu.toggle_hidden", "", folder),
        keys(Qt::ControlModifier, Qt::Key_H));
    hidden.checked = context.showsHiddenFiles;
    menu.append(hidden);
    menu.append(Entry::separator());
    menu.append(withKey(command(C::quickLookFolder, "filelist.menu.quick_look", "eye", folder),
                        keys(Qt::NoModifier, Qt::Key_Space)));
    menu.append(withKey(
        command(C::folderProperties, "filelist.menu.properties", "info.circle", folder),
        keys(Qt::ControlModifier, Qt::Key_I)));
    menu.append(command(C::openFolderInFileManager, "filelist.menu.reveal_in_file_manager",
                        "folder", folder));
    return menu;
}

} // namespace

namespace ContextMenuModel {

QList<ContextMenuEntry> build(const MenuContext& context)
{
    if (context.isReadingSelection)
        return readingSelectionMenu(context);
    return context.selection.isEmpty() ? emptyAreaMenu(context) : selectionMenu(context);
}

const std::array<QString, 7>& tagRowNames()
{
    static const std::array<QString, 7> names{
        QStringLiteral("Red"),  QStringLiteral("Orange"), QStringLiteral("Yellow"),
        QStringLiteral("Green"), QStringLiteral("Blue"),  QStringLiteral("Purple"),
        QStringLiteral("Gray")};
    return names;
}

} // namespace ContextMenuModel
