/*
 * Records a key binding through an event filter on the whole application and stores it if nothing
 * else uses it. A click starts recording, the filter takes the next usable key press, recording
 * stops, and `offer` either writes the setting or opens the conflict alert. The label is not set
 * after a write: the settings' change signal leads back to `refresh`, so changes made elsewhere
 * show up the same way.
 */
#include "Features/Settings/Views/ShortcutRecorderField.h"

#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/ShortcutConflict.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// Keys that only accompany another. Pressing Ctrl and then K sends two presses; the first must not
// end recording, and the second carries Ctrl as a modifier.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorderField::ShortcutRecorderField(ShortcutAction action, UserDefaults& defaults,
                                             QWidget* parent)
    : QWidget(parent)
    , m_action(action)
    , m_defaults(defaults)
{
    // `ShortcutsSettingsView::field` finds the recorder by this name.
    setObjectName(rawName(action));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_field = new QPushButton(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setMinimumWidth(80);
    m_field->setFocusPolicy(Qt::NoFocus);
    line->addWidget(m_field);
    m_reset = new QToolButton(this);
    m_reset->setObjectName(QStringLiteral("reset"));
    m_reset->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    m_reset->setText(QStringLiteral("↺"));
    m_reset->setToolTip(L10n::text("shortcuts.reset_default"));
    m_reset->setAutoRaise(true);
    line->addWidget(m_reset);
    connect(m_field, &QPushButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    connect(m_reset, &QToolButton::clicked, this, &ShortcutRecorderField::resetToDefault);
    const QString key = ShortcutStore::storageKey(action);
    // The signal fires for other settings too, so only this command's key causes a refresh.
    connect(&m_defaults, &UserDefaults::changed, this, [this, key](const QString& changed) {
        if (changed == key)
            refresh();
    });
    refresh();
}

ShortcutRecorderField::~ShortcutRecorderField()
{
    // The child button still exists at this point, so the refresh inside is valid.
    stopRecording();
}

QString ShortcutRecorderField::displayedText() const
{
    return m_field->text();
}

void ShortcutRecorderField::refresh()
{
    m_field->setText(
        m_recording ? L10n::text("shortcuts.recording")
                    : KeyShortcutKeys::displayString(ShortcutStore::current(m_action, m_defaults)));
}

void ShortcutRecorderField::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    // The most recently installed application filter sees events first, ahead of the main
    // window's key router, so the one key press is ours wherever it lands.
    qApp->installEventFilter(this);
    refresh();
}

void ShortcutRecorderField::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    // The application object may already be gone when a field is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
    refresh();
}

bool ShortcutRecorderField::eventFilter(QObject* watched, QEvent* event)
{
    // Qt hands a key event to the window object before the focused widget. Only the delivery to a
    // widget counts; the earlier one must pass or the widget would never get it.
    if (!m_recording || !watched->isWidgetType())
        return false;
    // Qt asks with this event before it matches shortcuts. Accepting it claims the key, so Ctrl+W,
    // say, arrives below as a key press instead of triggering an action bound to it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (isModifierKey(key->key()))
        return true;
    const std::optional<KeyShortcut> shortcut = KeyShortcutKeys::fromEvent(*key);
    // Stopped before the offer, because a conflict opens an alert and the keys pressed there must
    // not be recorded.
    stopRecording();
    if (shortcut)
        offer(*shortcut);
    return true;
}

void ShortcutRecorderField::hideEvent(QHideEvent* event)
{
    // Otherwise a field on a tab no longer shown would still swallow the next key press.
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorderField::offer(const KeyShortcut& shortcut)
{
    if (std::optional<QString> owner =
            ShortcutConflict::conflictName(shortcut, m_action, m_defaults)) {
        showConflict(*owner);
        return;
    }
    // A refused binding returns before this line, so the stored one stays in force.
    m_defaults.set(ShortcutStore::storageKey(m_action), shortcut.toJsonText());
}

void ShortcutRecorderField::resetToDefault()
{
    // A reset must not leave two commands on one key either.
    offer(ShortcutStore::defaultShortcut(m_action));
}

void ShortcutRecorderField::showConflict(const QString& ownerName)
{
    // Set before the alert opens and cleared when it finishes. `open` does not block, so the
    // signal below is emitted while the alert is still up.
    m_conflictName = ownerName;
    auto* alert =
        new QMessageBox(QMessageBox::Warning, L10n::text("shortcuts.conflict.title"),
                        L10n::format(QStringLiteral("shortcuts.conflict.message"), {ownerName}),
                        QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("shortcutConflictAlert"));
    alert->button(QMessageBox::Ok)->setText(L10n::text("common.ok"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this] { m_conflictName.clear(); });
    alert->open();
    emit conflictShown(ownerName);
}
