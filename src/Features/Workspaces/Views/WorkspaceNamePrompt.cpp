/*
 * Asks for one line of text in a modal dialog and hands it back as an optional. run() builds the
 * dialog on the stack, blocks in exec() and then reads answer(), which relies on the result code
 * left by accept() or reject(). The appearance setting is read once, during construction, and
 * applied as a palette on this dialog only, leaving the application's palette alone.
 */
#include "Features/Workspaces/Views/WorkspaceNamePrompt.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// setColor without a colour group writes the active, inactive and disabled groups alike, so these
// colours hold in all three states. Roles not set here keep the values of a default-constructed
// palette.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x32, 0x32, 0x32);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xe6, 0xe6, 0xe6);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8c, 0x8c, 0x8c));
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

} // namespace

WorkspaceNamePrompt::WorkspaceNamePrompt(const QString& title, const QString& message,
                                         const QString& confirmTitle, const QString& initial,
                                         UserDefaults& defaults, QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_confirm(new QPushButton(confirmTitle, this))
    , m_cancel(new QPushButton(L10n::text("common.cancel"), this))
{
    setWindowModality(Qt::ApplicationModal);
    auto* titleLabel = new QLabel(title, this);
    // Keeps markup characters in the caller's text, such as "<", from being read as rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* messageLabel = new QLabel(message, this);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);

    m_field->setFixedSize(240, 24);
    m_field->setText(initial);
    m_field->setPlaceholderText(L10n::text("workspace.name.placeholder"));

    m_confirm->setDefault(true);
    m_confirm->setAutoDefault(true);
    // With auto-default off, Return goes to the confirming button even while Cancel has the focus.
    m_cancel->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the trailing end, with Cancel before the confirming
    // button.
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addWidget(m_field);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it and it fits the
    // wrapped message.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    applyAppearance(UserSetting::text(Setting::appearanceMode, defaults));
    m_field->setFocus();
}

void WorkspaceNamePrompt::applyAppearance(const QString& mode)
{
    // The match is exact and case-sensitive: "Dark" fits neither branch. In that case neither the
    // palette nor the property is set, and the dialog keeps the palette it inherited.
    if (mode == u"dark") {
        setPalette(darkPalette());
        setProperty("tessaplumeAppearance", QStringLiteral("dark"));
    } else if (mode == u"light") {
        setPalette(QApplication::style()->standardPalette());
        setProperty("tessaplumeAppearance", QStringLiteral("light"));
    }
}

std::optional<QString> WorkspaceNamePrompt::answer() const
{
    // Cancel, Escape and closing the window all leave a result other than Accepted, as does asking
    // before the dialog has run. An accepted "  Work  " gives "Work", and accepted blanks give an
    // empty string, which callers must tell apart from no answer.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return m_field->text().trimmed();
}

std::optional<QString> WorkspaceNamePrompt::run(const QString& title, const QString& message,
                                                const QString& confirmTitle, const QString& initial,
                                                QWidget* parent)
{
    WorkspaceNamePrompt prompt(title, message, confirmTitle, initial, UserDefaults::standard(),
                               parent);
    prompt.exec();
    return prompt.answer();
}
