#include "Common/Utilities/ShortcutStore.h"

#include "Infrastructure/Platform/UserDefaults.h"

QString ShortcutStore::storageKey(ShortcutAction action)
{
    return QStringLiteral("shortcut.") + rawName(action);
}

KeyShortcut ShortcutStore::current(ShortcutAction action, const UserDefaults& defaults)
{
    const QString stored = defaults.string(storageKey(action));
    if (!stored.isEmpty()) {
        if (std::optional<KeyShortcut> shortcut = KeyShortcut::fromJsonText(stored))
            return *shortcut;
    }
    return defaultShortcut(action);
}

KeyShortcut ShortcutStore::current(ShortcutAction action)
{
    return current(action, UserDefaults::standard());
}

KeyShortcut ShortcutStore::defaultShortcut(ShortcutAction action)
{
    constexpr quint64 shift = KeyShortcut::shift;
    constexpr quint64 option = KeyShortcut::option;
    constexpr quint64 command = KeyShortcut::command;
    using A = ShortcutAction;
#ifdef Q_OS_MACOS
    if (std::optional<PaneStartupMode> mode = ShortcutActions::paneMode(action))
        return {QString(PaneStartupModes::shortcutCharacter(*mode)), KeyShortcut::control};
    switch (action) {
    case A::toggleSidebar:
        return {QStringLiteral("s"), option | command};
    case A::goDownloads:
        return {QStringLiteral("l"), option | command};
    case A::goUtilities:
        return {QStringLiteral("u"), shift | command};
    case A::goToFolder:
        return {QStringLiteral("g"), shift | command};
    case A::filePasteMove:
        return {QStringLiteral("v"), option | command};
    case A::fileRename:
        return {KeyName::returnKey, 0};
    case A::fileMoveToTrash:
        return {KeyName::deleteKey, command};
    case A::fileDeleteImmediately:
        return {KeyName::deleteKey, option | command};
    case A::fileOpen:
        return {QStringLiteral("o"), command};
    default:
        break;
    }
#else
    // Linux: Control (the Super key here) belongs to the desktop, Ctrl+Alt+L locks the screen and
    // Ctrl+Shift+U starts Unicode input, so those bindings move; the file commands take the keys
    // Linux file managers use.
    constexpr quint64 function = KeyShortcut::function;
    if (std::optional<PaneStartupMode> mode = ShortcutActions::paneMode(action))
        return {QString(PaneStartupModes::shortcutCharacter(*mode)), option | command};
    switch (action) {
    case A::toggleSidebar:
        return {KeyName::functionKey(9), function};
    case A::goDownloads:
        return {QStringLiteral("j"), shift | command};
    case A::goUtilities:
        return {QStringLiteral("u"), option | command};
    case A::goToFolder:
        return {QStringLiteral("l"), command};
    case A::filePasteMove:
        return {QStringLiteral("v"), shift | command};
    case A::fileRename:
        return {KeyName::functionKey(2), function};
    case A::fileMoveToTrash:
        return {KeyName::forwardDelete, function};
    case A::fileDeleteImmediately:
        return {KeyName::forwardDelete, shift | function};
    case A::fileOpen:
        return {KeyName::returnKey, 0};
    default:
        break;
    }
#endif
    switch (action) {
    case A::switchPanel:
        return {KeyName::tab, 0};
    case A::switchPanelReverse:
        return {KeyName::tab, shift};
    case A::goHome:
        return {QStringLiteral("h"), shift | command};
    case A::goDocuments:
        return {QStringLiteral("o"), shift | command};
    case A::goDesktop:
        return {QStringLiteral("d"), shift | command};
    case A::goApplications:
        return {QStringLiteral("a"), shift | command};
    case A::goLibrary:
        return {QStringLiteral("l"), shift | command};
    case A::fileCopy:
        return {QStringLiteral("c"), command};
    case A::fileCut:
        return {QStringLiteral("x"), command};
    case A::filePaste:
        return {QStringLiteral("v"), command};
    case A::fileDuplicate:
        return {QStringLiteral("d"), command};
    default:
        break;
    }
    return {};
}
