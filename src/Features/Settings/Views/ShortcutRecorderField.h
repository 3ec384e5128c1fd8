#pragma once

#include "Domain/Models/KeyShortcut.h"
#include "Domain/Models/ShortcutAction.h"

#include <QWidget>

class QPushButton;
class QToolButton;
class UserDefaults;

// The binding of one rebindable command in the Shortcuts tab: shows the effective binding; a
// click records the next key press anywhere in the app (that press is swallowed; Escape records
// "escape"; a second click cancels; a key with no binding form ends recording silently); a
// binding another command or a fixed key already uses is refused with an alert naming the owner.
// The reset button writes the built-in default, after the same conflict check. Writes go to
// "shortcut." + the command's name. Main thread.
class ShortcutRecorderField : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorderField(ShortcutAction action, UserDefaults& defaults, QWidget* parent = nullptr);
    ~ShortcutRecorderField() override;

    bool isRecording() const { return m_recording; }
    QString displayedText() const;
    // The owner named by the last refused binding, empty once the alert is closed.
    QString conflictName() const { return m_conflictName; }

    void startRecording();
    void stopRecording();
    void resetToDefault();

signals:
    // A refused binding; the alert is open.
    void conflictShown(const QString& ownerName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void offer(const KeyShortcut& shortcut);
    void showConflict(const QString& ownerName);

    ShortcutAction m_action;
    UserDefaults& m_defaults;
    QPushButton* m_field = nullptr;
    QToolButton* m_reset = nullptr;
    bool m_recording = false;
    QString m_conflictName;
};
