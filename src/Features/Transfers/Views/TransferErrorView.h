#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The error-note sheet's content: a warning header, the note's text as given (plain text, wrapped
// to any height) and an OK button bound to Return that runs `onClose`. 380 points wide.
class TransferErrorView : public QWidget {
    Q_OBJECT
public:
    TransferErrorView(const QString& message, std::function<void()> onClose,
                      QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_ok; }

private:
    QPushButton* m_ok = nullptr;
};
