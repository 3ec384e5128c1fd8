#include "Features/Themes/Views/ThemesDialog.h"

#include "Common/Utilities/ThemeManager.h"
#include "Domain/Support/Localization.h"
#include "Features/Themes/Views/ThemeSectionView.h"

#include <QLabel>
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
    auto* footer = new QLabel(L10n::text("settings.theme.footer"), this);
    footer->setTextFormat(Qt::PlainText);
    footer->setWordWrap(true);
    footer->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(footer);
    resize(520, sizeHint().height());
}

void ThemesDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    m_manager.revertPreviewIfNeeded();
}
