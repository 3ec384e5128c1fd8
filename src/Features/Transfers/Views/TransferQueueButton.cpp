/*
 * A toolbar button that opens the transfer queue and carries a badge with the job count. Each
 * change of the job list runs follow(), which updates the text and position and starts an
 * animation only when the badge has to appear or vanish. The animation's values go to the badge as
 * its scale.
 */
#include "Features/Transfers/Views/TransferQueueButton.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Support/Localization.h"
#include "Features/Transfers/ViewModels/TransferQueueBadgeLayout.h"
#include "Features/Transfers/Views/TransferQueueBadge.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace {

// Close to a spring of 0.2 s response and 0.85 damping: quick, with a slight overshoot.
constexpr int popMilliseconds = 200;

} // namespace

TransferQueueButton::TransferQueueButton(TransferCenter* center, std::function<void()> onOpen,
                                         QWidget* parent)
    : QToolButton(parent)
    , m_center(center)
{
    const QString label = L10n::text("toolbar.transfer_queue");
    setText(label);
    setToolTip(label);
    setIcon(SymbolIcon::icon(QStringLiteral("arrow.left.arrow.right")));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });

    m_badge = new TransferQueueBadge(this);
    m_badge->hide();
    m_pop = new QVariantAnimation(this);
    m_pop->setDuration(popMilliseconds);
    connect(m_pop, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_badge->setScale(value.toDouble()); });
    connect(m_pop, &QVariantAnimation::finished, this, [this] {
        // Checked because the animation serves both directions: only after shrinking is the badge
        // hidden.
        if (!m_shown)
            m_badge->hide();
    });

    if (center)
        connect(center, &TransferCenter::jobsChanged, this, &TransferQueueButton::follow);
    follow();
}

QString TransferQueueButton::badgeText() const
{
    // Empty as soon as the badge starts to vanish, although the widget keeps its last text while
    // it shrinks.
    return m_shown ? m_badge->text() : QString();
}

QWidget* TransferQueueButton::badge() const
{
    return m_badge;
}

void TransferQueueButton::follow()
{
    const qsizetype count = m_center ? m_center->jobs().size() : 0;
    const std::optional<QString> text = TransferQueueBadgeLayout::text(count);
    const bool show = text.has_value();
    if (show)
        m_badge->setText(*text);
    // Done even when visibility stays the same, since a longer count makes the badge wider and
    // moves its left edge.
    placeBadge();
    if (show == m_shown)
        return;
    m_shown = show;
    // A change in the middle of an animation drops it, and the new one starts from its own start
    // value, not from the current scale.
    m_pop->stop();
    // Scales from almost nothing to full size about the centre, fading with it.
    m_pop->setEasingCurve(show ? QEasingCurve::OutBack : QEasingCurve::InCubic);
    m_pop->setStartValue(show ? 0.00001 : 1.0);
    m_pop->setEndValue(show ? 1.0 : 0.00001);
    if (show)
        m_badge->show();
    m_pop->start();
}

void TransferQueueButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    placeBadge();
}

void TransferQueueButton::placeBadge()
{
    // Top-trailing corner, moved 3 points toward the leading edge and 5 points down.
    const QSize size = m_badge->sizeHint();
    // With a button 32 wide and a badge 16 wide, x is 32 - 16 - 3 = 13; in a right-to-left layout
    // the trailing edge is the left one, so x is 3.
    const int trailingX = layoutDirection() == Qt::RightToLeft ? 3 : width() - size.width() - 3;
    m_badge->setGeometry(QRect(QPoint(trailingX, 5), size));
    m_badge->raise();
}
