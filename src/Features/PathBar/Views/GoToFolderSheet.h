#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>
#include <variant>

class QLabel;
class QLineEdit;

// The sheet in which the user types the path of a folder to show. It checks the path itself and
// stays open with an error line while the path names no folder.
class GoToFolderSheet : public QDialog {
    Q_OBJECT
public:
    // The standardised folder a typed path names, or the localisation key of why it names none.
    // The text is taken exactly as typed: a leading "~" or "~user" is expanded, a relative path is
    // taken from the process's working folder, "." and ".." are resolved, a final link followed.
    struct Rejection {
        QString messageKey;
    };
    static std::variant<QUrl, Rejection> resolve(const QString& typed);

    GoToFolderSheet(const QString& initialPath, std::function<void(const QUrl&)> onSubmit,
                    QWidget* parent = nullptr);

    // Checks the typed path on a worker (a folder on a mount that stopped answering must not
    // freeze the window), then submits it or shows why not. Another submission waits for the
    // answer.
    void submit();
    QLineEdit* field() const { return m_field; }
    QString errorMessage() const;

private:
    void apply(const std::variant<QUrl, Rejection>& result);

    std::function<void(const QUrl&)> m_onSubmit;
    QLineEdit* m_field = nullptr;
    QLabel* m_error = nullptr;
    bool m_checking = false;
};
