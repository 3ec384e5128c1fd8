#pragma once

#include <QString>

// The app's login item: a freedesktop autostart entry, "co.quenby.Tessaplume.desktop" in the
// user's autostart folder, that starts this program when the user logs in. Registering writes the
// entry atomically (a half-written entry never appears); unregistering deletes it. Main thread;
// each call touches one small file.
class LoginItemService {
public:
    enum class Status { notRegistered, enabled };

    static inline const QString entryFileName = QStringLiteral("co.quenby.Tessaplume.desktop");

    // The entry for the running program in the user's autostart folder.
    LoginItemService();
    // An entry in `autostartFolder` that starts `executablePath` (tests, tools).
    LoginItemService(QString autostartFolder, QString executablePath);

    // "autostart" in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString defaultAutostartFolder();

    QString entryPath() const;
    // Enabled while the entry exists.
    Status status() const;

    // Writes the entry, replacing an older one. Throws LoginItemError (invalidExecutable,
    // writeFailed); a failed write leaves the previous entry, or none, as it was.
    void registerApp();
    // Deletes the entry; nothing to delete is no failure. Throws LoginItemError (removeFailed).
    void unregisterApp();

    // The entry's text for `executablePath`. The path is quoted and escaped by the desktop-entry
    // rules so that the desktop runs exactly that file, whatever characters its name holds.
    // Throws LoginItemError (invalidExecutable) for an empty or relative path or one holding a
    // control character, which no entry line can carry. Pure.
    static QString entryText(const QString& executablePath);

private:
    QString m_folder;
    QString m_executablePath;
};
