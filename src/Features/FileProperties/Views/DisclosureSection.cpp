/*
 * Stacks a checkable header button above a content widget and lets the button's checked state be
 * the only record of whether the section is open.
 */
#include "Features/FileProperties/Views/DisclosureSection.h"

#include <QToolButton>
#include <QVBoxLayout>

DisclosureSection::DisclosureSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_content(new QWidget(this))
    , m_contentLayout(new QVBoxLayout(m_content))
{
    m_header->setText(title);
    m_header->setCheckable(true);
    m_header->setChecked(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_contentLayout->setContentsMargins(0, 4, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header, 0, Qt::AlignLeft);
    layout->addWidget(m_content);
    // Connected after the initial `setChecked(true)`, so that call doesn't reach this handler; the
    // starting arrow is therefore set by hand above, and the content is visible by default.
    connect(m_header, &QToolButton::toggled, this, [this](bool open) {
        m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_content->setVisible(open);
    });
}

bool DisclosureSection::isExpanded() const
{
    return m_header->isChecked();
}
