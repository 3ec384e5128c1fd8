/*
 * Builds the name dialog and guards what leaves it. The constructor lays out the field and buttons
 * and ties Save's enabled state to the text. Clicking Save runs save(), which trims the name,
 * passes it to the callback and then accepts the dialog, so the dialog is still open while the
 * callback runs. The callback must hold a callable, as it is invoked without a check.
 */
#include "Features/Search/Views/SmartFolderSaveSheet.h"

#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SmartFolderSaveSheet::SmartFolderSaveSheet(const QString& initialName,
                                           std::function<void(const QString&)> onSave,
                                           QWidget* parent)
    : QDialog(parent)
    , m_onSave(std::move(onSave))
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* title = new QLabel(L10n::text("smart_folder.save.title"), this);
    title->setTextFormat(Qt::PlainText);
    TextStyle::apply(*title, TextStyle::Style::headline);
    column->addWidget(title);

    m_name = new QLineEdit(initialName, this);
    m_name->setPlaceholderText(L10n::text("smart_folder.save.placeholder"));
    column->addWidget(m_name);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(L10n::text("common.cancel"), this);
    // Otherwise Cancel would become the default button whenever it has the focus, and Return would
    // press it instead of Save.
    m_cancelButton->setAutoDefault(false);
    buttons->addWidget(m_cancelButton);
    m_saveButton = new QPushButton(L10n::text("smart_folder.save.action"), this);
    m_saveButton->setDefault(true);
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);

    const auto refresh = [this] { m_saveButton->setEnabled(!m_name->text().trimmed().isEmpty()); };
    // textChanged does not fire for the text given at construction, so this first call is what
    // disables Save for a blank suggestion.
    refresh();
    connect(m_name, &QLineEdit::textChanged, this, refresh);
    // Return reaches the default button (Save), which is disabled while the name is blank.
    connect(m_saveButton, &QPushButton::clicked, this, &SmartFolderSaveSheet::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SmartFolderSaveSheet::save()
{
    const QString name = m_name->text().trimmed();
    // Repeats the button's check because save() is public and can be called without the button.
    if (name.isEmpty())
        return;
    m_onSave(name);
    accept();
}

void SmartFolderSaveSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}
