#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class QToolButton;
class ThemeManager;
class UserDefaults;

// The content of the themes section of the Appearance settings (its host adds the header
// "settings.theme.section" and the footer "settings.theme.footer"): the saved themes with the applied one named and
// a mark when the live settings drifted from it; a click previews a theme, Apply makes it
// current; save as new or over the selected theme, delete, export to and import from a bundle
// file. Outcomes show in alerts. Whoever hosts the section reverts a pending preview when its
// window closes (ThemeManager::revertPreviewIfNeeded). Main thread only.
class ThemeSectionView : public QWidget {
    Q_OBJECT
public:
    // The file a panel chose, or empty when cancelled.
    using ExportChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
    using ImportChooser = std::function<QString(QWidget* parent)>;
    using Revealer = std::function<void(const QString& path)>;

    ThemeSectionView(ThemeManager& manager, UserDefaults& defaults, QWidget* parent = nullptr);

    // Panels and the reveal after an export; the defaults are file dialogs filtered to
    // "*.tptheme" and opening the written file's folder in the active panel.
    void setExportChooser(ExportChooser chooser) { m_chooseExport = std::move(chooser); }
    void setImportChooser(ImportChooser chooser) { m_chooseImport = std::move(chooser); }
    void setRevealer(Revealer revealer) { m_reveal = std::move(revealer); }

    const std::optional<QString>& selectedTheme() const { return m_selectedTheme; }
    const std::optional<QString>& themeActionError() const { return m_themeActionError; }
    const std::optional<QString>& themeActionInfo() const { return m_themeActionInfo; }

    // A click on a row: select, then preview.
    void selectTheme(const QString& name);
    void applySelectedTheme();
    // Opens the new-theme alert with an empty name field.
    void showNewThemeAlert();
    void showDeleteThemeAlert();
    void showSaveToThemeAlert();
    // What the alerts' confirming buttons run.
    void saveNewTheme(const QString& typedName);
    void saveToSelectedTheme(const QString& name);
    void deleteSelectedTheme();
    void exportSelectedTheme();
    // Asks where to write the bundle of `name` and writes it; nothing for a theme not listed.
    void exportTheme(const QString& name);
    void importThemeFromFile();

    // The localised message for a failed theme action; logs what no case names.
    static QString mapThemeError(const std::exception& error);

signals:
    // A started export or import has ended (its alert is set).
    void bundleActionFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void setThemeActionError(const QString& text);
    void setThemeActionInfo(const QString& text);
    QMessageBox* showAlert(const QString& title, const QString& message,
                           std::function<void()> onDismiss);

    ThemeManager& m_manager;
    UserDefaults& m_defaults;
    ExportChooser m_chooseExport;
    ImportChooser m_chooseImport;
    Revealer m_reveal;
    std::optional<QString> m_selectedTheme;
    std::optional<QString> m_themeActionError;
    std::optional<QString> m_themeActionInfo;

    QLabel* m_currentName = nullptr;
    QLabel* m_unsavedMark = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_emptyNote = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_saveToSelected = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_remove = nullptr;
};
