#pragma once

#include "Features/Settings/Views/SettingsForm.h"

#include <memory>

class FolderHandler;
class QComboBox;
class QPushButton;
class TerminalLauncher;
class QLabel;
class QWidget;

// The General tab: whether Tessaplume opens folders for other programs (with a button that makes
// it so and one that undoes it), start-up layout, file panel font size, name-column width, folder
// sizes, the folder a new tab opens in, the terminal, the tray icon switch, the path bar position,
// and the update check's switch with the addresses of the version feed and the manual. The tray
// switch only writes "menuBarVisibility"; the app follows that key itself. Main thread.
class GeneralSettingsView : public SettingsForm {
    Q_OBJECT
public:
    struct BuiltInLocation {
        QString path;
        QString displayName;
    };

    explicit GeneralSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    // "/", the home folder and its XDG Documents, Desktop, Pictures, Videos and Music folders.
    static QList<BuiltInLocation> builtInStartLocations();

    // Stores a folder chosen for new tabs with its bookmark (what the Choose… button does).
    void chooseStartFolder(const QString& path);
    void clearStartFolder();

    // The terminals that are installed, the system's and the desktop's own first, and the
    // stored choice even when it is not installed (marked so).
    static Choices terminalChoices(const TerminalLauncher& launcher, const QString& stored);

    // Whether `text` may be stored as a network address: empty (none), or an https URL with a
    // host.
    static bool isSecureAddress(const QString& text);

    ~GeneralSettingsView() override;

private:
    void buildFolderHandlerSection();
    void refreshFolderHandler();
    void buildStartSection();
    void buildUpdatesSection();
    // A text field bound to `setting` that stores only what `isSecureAddress` accepts, and says
    // why it keeps anything else.
    void addAddressField(const Section& section, const SettingDescriptor& setting);
    void refreshStartSection();

    std::unique_ptr<FolderHandler> m_folderHandler;
    QLabel* m_folderHandlerState = nullptr;
    QPushButton* m_makeFolderHandler = nullptr;
    QPushButton* m_undoFolderHandler = nullptr;
    QComboBox* m_startPicker = nullptr;
    QWidget* m_startPathRow = nullptr;
    QLabel* m_startPathLabel = nullptr;
};
