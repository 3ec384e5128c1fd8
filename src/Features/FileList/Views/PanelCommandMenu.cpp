/*
 * Builds a panel's right-click menu out of actions that do no work themselves. Choosing an entry
 * posts a named notification whose object carries the panel, and the observers of that name carry
 * out the command. Whether something is selected is decided by the caller and read once, while the
 * menu is built, so a selection that changes later doesn't alter an open menu.
 */
#include "Features/FileList/Views/PanelCommandMenu.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Domain/Support/Localization.h"

#include <QMenu>

namespace PanelCommandMenu {

QMenu* build(PanelID panel, bool hasSelection, QWidget* parent)
{
    // Nothing here deletes the menu when it closes: it lives until `parent` is destroyed or the
    // caller deletes it.
    auto* menu = new QMenu(parent);
    // The action captures `panel` and `name` by value because it fires after `build` has returned,
    // when references to them would dangle.
    auto command = [menu, panel](const char* key, const QString& name) {
        menu->addAction(L10n::text(key), [panel, name] {
            NotificationCenter::defaultCenter().post(name, PanelNotificationObject::box(panel));
        });
    };
    if (hasSelection) {
        command("filelist.menu.open", NotificationName::tessaplumeFileOpen);
        command("filelist.menu.get_info", NotificationName::tessaplumeFileGetInfo);
        menu->addSeparator();
        command("filelist.menu.rename", NotificationName::tessaplumeFileRename);
        command("filelist.menu.duplicate", NotificationName::tessaplumeFileDuplicate);
        command("filelist.menu.copy", NotificationName::tessaplumeFileCopy);
        command("filelist.menu.cut", NotificationName::tessaplumeFileCut);
        command("filelist.menu.compress", NotificationName::tessaplumeFileCompress);
        command("filelist.menu.share", NotificationName::tessaplumeFileShare);
        menu->addSeparator();
        command("filelist.menu.move_to_trash", NotificationName::tessaplumeFileMoveToTrash);
        command("filelist.menu.delete_immediately",
                NotificationName::tessaplumeFileDeleteImmediately);
    } else {
        command("filelist.menu.new_folder", NotificationName::tessaplumeFileNewFolder);
        command("filelist.menu.paste", NotificationName::tessaplumeFilePaste);
        command("filelist.menu.select_all", NotificationName::tessaplumeSelectAll);
        command("filelist.menu.toggle_hidden", NotificationName::tessaplumeToggleHidden);
    }
    return menu;
}

} // namespace PanelCommandMenu
