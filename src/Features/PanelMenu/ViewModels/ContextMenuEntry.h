#pragma once

#include "Domain/Models/ImageFormat.h"
#include "Domain/Models/ShortcutAction.h"
#include "Features/PanelMenu/ViewModels/PanelMenuCommand.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

// One entry of a panel's right-click menu as ContextMenuModel builds it: a command with what it
// acts on, a separator, a submenu, the disabled tags heading or the row of tag dots. A plain
// value; the renderer turns a list of them into a menu.
struct ContextMenuEntry {
    enum class Kind { command, separator, submenu, heading, tagRow };

    Kind kind = Kind::command;
    PanelMenuCommand command = PanelMenuCommand::open;
    // The localisation key of the title; `title` instead for names that are not keys
    // (applications, image formats) and for the default application's "<name> (default)".
    QString titleKey;
    QString title;
    // A symbol name of SymbolIcon, or an icon theme name or file path of an application.
    QString symbol;
    QString icon;
    // The key shown beside the title: a rebindable shortcut's current binding, else a fixed key.
    std::optional<ShortcutAction> shortcut;
    QKeySequence key;
    bool enabled = true;
    // Set for an entry that shows an on/off state with a check mark.
    std::optional<bool> checked;
    // The items the command acts on, captured when the menu is built.
    QList<QUrl> urls;
    QString applicationID;
    std::optional<ImageFormat> format;
    // For the tag row: per standard colour (Red, Orange, Yellow, Green, Blue, Purple, Gray),
    // whether every item carries it.
    std::array<bool, 7> tagsCarriedByAll{};
    QList<ContextMenuEntry> children;

    static ContextMenuEntry separator()
    {
        ContextMenuEntry entry;
        entry.kind = Kind::separator;
        return entry;
    }
};
