#pragma once

#include "Common/Utilities/URLAction.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// Asks the user whether another program's "tessaplume:" request may run. Every item it names is
// one row of a list, its full path shown unambiguously (UnambiguousText), so a name holding a
// newline can never pass for two paths; items whose names are not text are listed with a note
// that they cannot be opened. Allow is offered only when something can be done. Main thread.
class URLActionConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit URLActionConfirmDialog(const URLAction& action, QWidget* parent = nullptr);

    QPushButton* allowButton() const { return m_allow; }
    QListWidget* items() const { return m_items; }
    QLabel* message() const { return m_message; }

private:
    QLabel* m_message = nullptr;
    QListWidget* m_items = nullptr;
    QPushButton* m_allow = nullptr;
};
