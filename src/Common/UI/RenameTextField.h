#pragma once

#include <QLineEdit>

#include <functional>
#include <utility>

// The one-line field in which an item is renamed in place (file table, column browser, icon
// grid). It reports exactly one outcome: commit (Return, or losing focus within the window while
// still on screen) or cancel (Escape, wherever the key would otherwise go); it never renames anything itself.
// Shown, it takes focus on the next turn of the event loop and selects the name without its
// extension, or the whole name. A thin frame in the selection colour tells it from the rows
// around it: a name typed there would otherwise read as one more item of the list.
class RenameTextField : public QLineEdit {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString&)> onTextChanged;
        std::function<void()> onCommit;
        std::function<void()> onCancel;
    };

    RenameTextField(const QString& text, bool selectExtensionExclusive, Callbacks callbacks,
                    QWidget* parent = nullptr);

    // The owner's copy of the name; replaces the field's text only when they differ.
    void setBoundText(const QString& text);

    // The initial selection (start, length in UTF-16 units): up to the last "." when
    // `exclusive` and that dot is not the first character, else the whole name.
    static std::pair<int, int> initialSelection(const QString& name, bool exclusive);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(const std::function<void()>& outcome);

    bool m_selectExtensionExclusive;
    Callbacks m_callbacks;
    bool m_didFinish = false;
};
