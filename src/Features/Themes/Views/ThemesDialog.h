#pragma once

#include <QDialog>

class ThemeManager;
class ThemeSectionView;
class UserDefaults;

// A window of its own for the themes section, opened from the View menu. Closing it ends a
// preview that was not applied, as closing the settings window does. Main thread only.
class ThemesDialog : public QDialog {
    Q_OBJECT
public:
    ThemesDialog(ThemeManager& manager, UserDefaults& defaults, QWidget* parent = nullptr);

    ThemeSectionView* section() const { return m_section; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    ThemeManager& m_manager;
    ThemeSectionView* m_section = nullptr;
};
