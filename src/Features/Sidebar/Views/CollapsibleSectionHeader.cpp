#include "Features/Sidebar/Views/CollapsibleSectionHeader.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

CollapsibleSectionHeader::CollapsibleSectionHeader(const QString& title, bool collapsed,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_collapsed(collapsed)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_title);
    layout->addStretch(1);
    m_chevron = new QLabel(this);
    m_chevron->setFixedSize(12, 12);
    auto* effect = new QGraphicsOpacityEffect(m_chevron);
    m_chevron->setGraphicsEffect(effect);
    layout->addWidget(m_chevron);
    setCursor(Qt::PointingHandCursor);
    refreshChevron();
}

QString CollapsibleSectionHeader::chevronSymbol() const
{
    return m_collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
}

bool CollapsibleSectionHeader::isChevronVisible() const
{
    return m_hovering || m_collapsed;
}

void CollapsibleSectionHeader::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    refreshChevron();
}

void CollapsibleSectionHeader::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    refreshChevron();
}

void CollapsibleSectionHeader::toggle()
{
    m_collapsed = !m_collapsed;
    refreshChevron();
    emit collapsedToggled(m_collapsed);
}

void CollapsibleSectionHeader::refreshChevron()
{
    m_chevron->setPixmap(SymbolIcon::icon(chevronSymbol()).pixmap(10, 10));
    static_cast<QGraphicsOpacityEffect*>(m_chevron->graphicsEffect())
        ->setOpacity(isChevronVisible() ? 1.0 : 0.0);
}

void CollapsibleSectionHeader::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void CollapsibleSectionHeader::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void CollapsibleSectionHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
