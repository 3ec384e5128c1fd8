#pragma once

#include "Features/Settings/Views/SettingsForm.h"

#include <functional>

class BackgroundImageStore;

// The Appearance tab: themes, appearance mode, focus colour, the colours of the toolbar, deck
// chips, sidebar, file panels, right sidebar, tab bars, tray popup and path bar, the toolbar and
// sidebar background images, and the app font with its six sizes. Every control writes its key at
// once; the windows follow the keys themselves. Main thread.
class AppearanceSettingsView : public SettingsForm {
    Q_OBJECT
public:
    // Builds the named-themes section's content; it is placed first, under the section header
    // "settings.theme.section". Without a factory the tab has no theme section.
    using ThemeSectionFactory = std::function<QWidget*(QWidget* parent)>;
    static void setThemeSectionFactory(ThemeSectionFactory factory);

    explicit AppearanceSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    // Copies `file` into the toolbar's or the sidebar's image store and stores the copy's name;
    // a failed copy is logged and changes no setting. What the Choose… buttons do.
    void installToolbarImage(const QString& file);
    void installSidebarImage(const QString& file);

    // An own sidebar picture and the borrowed toolbar picture exclude each other; the own one
    // wins. Runs each time the tab is shown.
    void normalizeSidebarImageState();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* imageRow(const Section& section, const SettingDescriptor& setting,
                      BackgroundImageStore& store, const char* noImageKey, const char* chooseKey,
                      const char* changeKey, const char* removeKey, const char* failureText);
    void installImage(const SettingDescriptor& setting, BackgroundImageStore& store,
                      const QString& file, const char* failureText);
    void buildSidebarSection();
    void buildFontSection();
};
