#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;
class UserDefaults;

// The small modal alert that asks for a workspace's name: a bold title, an informative message,
// one text field and two buttons, the confirming one first and default (Return). It only returns
// text; creating or renaming is the caller's work. Main thread only.
class WorkspaceNamePrompt : public QDialog {
    Q_OBJECT
public:
    // The three texts are already localised by the caller. The window follows "appearanceMode":
    // "light" or "dark" force that appearance; anything else follows the system.
    WorkspaceNamePrompt(const QString& title, const QString& message, const QString& confirmTitle,
                        const QString& initial, UserDefaults& defaults, QWidget* parent = nullptr);

    // Runs the prompt modally: nothing when left by any button but the first; otherwise the
    // field's text trimmed of white space and line breaks at both ends (possibly empty).
    static std::optional<QString> run(const QString& title, const QString& message,
                                      const QString& confirmTitle, const QString& initial,
                                      QWidget* parent = nullptr);

    // The answer once the prompt has closed, as `run` returns it.
    std::optional<QString> answer() const;

    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void applyAppearance(const QString& mode);

    QLineEdit* m_field;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};
