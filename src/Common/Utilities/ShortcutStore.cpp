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
    if (std::optional<PaneStartupMode> mode = ShortcutActions::paneMode(action))
        return {QString(PaneStartupModes::shortcutCharacter(*mode)), KeyShortcut::control};

    using A = ShortcutAction;
    switch (action) {
    case A::switchPanel:
        return {KeyName::tab, 0};
    case A::switchPanelReverse:
        return {KeyName::tab, shift};
    case A::toggleSidebar:
        return {QStringLiteral("s"), option | command};
    case A::goHome:
        return {QStringLiteral("h"), shift | command};
    case A::goDocuments:
        return {QStringLiteral("o"), shift | command};
    case A::goDesktop:
        return {QStringLiteral("d"), shift | command};
    case A::goDownloads:
        return {QStringLiteral("l"), option | command};
    case A::goApplications:
        return {QStringLiteral("a"), shift | command};
    case A::goUtilities:
        return {QStringLiteral("u"), shift | command};
    case A::goLibrary:
        return {QStringLiteral("l"), shift | command};
    case A::goICloud:
        return {QStringLiteral("i"), shift | command};
    case A::goToFolder:
        return {QStringLiteral("g"), shift | command};
    case A::fileCopy:
        return {QStringLiteral("c"), command};
    case A::fileCut:
        return {QStringLiteral("x"), command};
    case A::filePaste:
        return {QStringLiteral("v"), command};
    case A::filePasteMove:
        return {QStringLiteral("v"), option | command};
    case A::fileRename:
        return {KeyName::returnKey, 0};
    case A::fileDuplicate:
        return {QStringLiteral("d"), command};
    case A::fileMoveToTrash:
        return {KeyName::deleteKey, command};
    case A::fileDeleteImmediately:
        return {KeyName::deleteKey, option | command};
    case A::fileOpen:
        return {QStringLiteral("o"), command};
    default:
        break;
    }
    return {};
}
