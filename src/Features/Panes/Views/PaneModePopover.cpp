/*
 * Builds a popup list with one row per pane mode, showing a tick for the current one, a glyph, a
 * name and a shortcut. The popover filters the events of its rows: enter and leave move a
 * highlight that m_hovered tracks, and a left release passes the row's mode to the callback. It
 * does not close itself on a choice; that is up to the callback.
 */
#include "Features/Panes/Views/PaneModePopover.h"

#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Panes/Views/PaneModeIcon.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

PaneModePopover::PaneModePopover(PaneStartupMode current,
                                 std::function<void(PaneStartupMode)> onSelect,
                                 std::function<QString(PaneStartupMode)> shortcutText,
                                 QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_current(current)
    , m_onSelect(std::move(onSelect))
{
    setFrameShape(QFrame::StyledPanel);
    auto* list = new QVBoxLayout(this);
    list->setContentsMargins(6, 6, 6, 6);
    // 230 wide, or wider where the desktop's font needs it for a name and its shortcut.
    list->addStrut(230 - 2 * 6);
    // Holds the popup at its size hint, so it cannot be resized by hand and follows the width of
    // its longest row.
    list->setSizeConstraint(QLayout::SetFixedSize);
    list->setSpacing(1);
    const QColor text = palette().color(QPalette::WindowText);
    for (PaneStartupMode mode : allPaneStartupModes) {
        auto* row = new QWidget(this);
        // Without this the row would not paint its Window colour, and the highlight set in
        // eventFilter would stay invisible.
        row->setAutoFillBackground(true);
        // One filter serves all rows, so the row itself carries the mode that eventFilter reads
        // back.
        row->setProperty("paneMode", int(mode));
        auto* items = new QHBoxLayout(row);
        items->setContentsMargins(8, 5, 8, 5);
        items->setSpacing(8);
        auto* check = new QLabel(mode == current ? QStringLiteral("✓") : QString(), row);
        // Rows without a tick reserve the same width, which keeps glyphs and names aligned.
        check->setFixedWidth(std::max(13, check->fontMetrics().horizontalAdvance(u'✓')));
        auto* glyph = new QLabel(row);
        glyph->setFixedWidth(18);
        glyph->setPixmap(PaneModeIcon::icon(mode, text, devicePixelRatioF()).pixmap(18, 14));
        auto* name = new QLabel(L10n::text(PaneStartupModes::localizationKey(mode)), row);
        auto* shortcut =
            new QLabel(shortcutText ? shortcutText(mode) : defaultShortcutText(mode), row);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(11);
        shortcut->setFont(mono);
        shortcut->setForegroundRole(QPalette::PlaceholderText);
        items->addWidget(check);
        items->addWidget(glyph);
        items->addWidget(name);
        items->addStretch(1);
        items->addSpacing(8);
        items->addWidget(shortcut);
        row->installEventFilter(this);
        list->addWidget(row);
        m_rows.append(row);
    }
}

QString PaneModePopover::defaultShortcutText(PaneStartupMode mode)
{
    // The key that acts: the layout action's effective binding.
    const std::optional<ShortcutAction> action = ShortcutActions::layoutAction(mode);
    // A mode without a layout action gets an empty label.
    return action ? KeyShortcutKeys::displayString(ShortcutStore::current(*action)) : QString();
}

QWidget* PaneModePopover::row(PaneStartupMode mode) const
{
    // Looks up by enum value, so allPaneStartupModes must list the modes in value order from 0. An
    // index outside the list gives null.
    return m_rows.value(int(mode));
}

bool PaneModePopover::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<QWidget*>(watched);
    if (!row || !m_rows.contains(row))
        return QFrame::eventFilter(watched, event);
    const auto mode = PaneStartupMode(row->property("paneMode").toInt());
    auto paint = [this](QWidget* target, bool highlighted) {
        QPalette colors = target->palette();
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.18);
        colors.setColor(QPalette::Window, highlighted ? fill : palette().color(QPalette::Window));
        target->setPalette(colors);
    };
    switch (event->type()) {
    case QEvent::Enter:
        // The enter of a new row can arrive before the leave of the old one, so the old highlight
        // is cleared here.
        if (m_hovered && *m_hovered != mode)
            paint(this->row(*m_hovered), false);
        m_hovered = mode;
        paint(row, true);
        break;
    case QEvent::Leave:
        // A late leave of a row the pointer has already left for another changes nothing.
        if (m_hovered == mode) {
            m_hovered.reset();
            paint(row, false);
        }
        break;
    case QEvent::MouseButtonRelease:
        // Only the left button chooses, but the release of any button on a row is consumed.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_onSelect)
            m_onSelect(mode);
        return true;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
