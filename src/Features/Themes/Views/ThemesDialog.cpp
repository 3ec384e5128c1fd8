/*
 * Hosts a ThemeSectionView in a dialog and asks the theme manager to undo a pending preview
 * whenever the dialog is hidden.
 */
#include "Features/Themes/Views/ThemesDialog.h"

#include "Common/Utilities/ThemeManager.h"
#include "Domain/Support/Localization.h"
#include "Features/Themes/Views/ThemeSectionView.h"

#include <QVBoxLayout>

ThemesDialog::ThemesDialog(ThemeManager& manager, UserDefaults& defaults, QWidget* parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("themesDialog"));
    setWindowTitle(L10n::text("settings.theme.section"));
    auto* layout = new QVBoxLayout(this);
    m_section = new ThemeSectionView(manager, defaults, this);
    layout->addWidget(m_section);
    resize(520, sizeHint().height());
}

void ThemesDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Closing and Escape both end in a hide, so this one handler covers them.
    m_manager.revertPreviewIfNeeded();
}
