/*
 * Stacks an empty state and the job list in one scrolling column and shows one of the two at a
 * time. The constructor builds both widgets, subscribes follow() to jobsChanged and then calls it
 * once, so the first display does not wait for a signal. follow() asks the centre again on each
 * call instead of keeping a count.
 */
#include "Features/Transfers/Views/TransferQueueSection.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Support/Localization.h"
#include "Features/Transfers/Views/TransferJobListView.h"

#include <QLabel>
#include <QVBoxLayout>

TransferQueueSection::TransferQueueSection(TransferCenter* center, QWidget* parent)
    : QScrollArea(parent)
    , m_center(center)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_emptyState = new QWidget;
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 40, 0, 0);
    empty->setSpacing(8);
    auto* tray = new QLabel;
    // Twice the body line height: a 17 pixel line gives a 34 pixel symbol.
    const int symbolSize =
        QFontMetrics(TextStyle::font(TextStyle::Style::body, font())).height() * 2;
    tray->setPixmap(SymbolIcon::icon(QStringLiteral("tray")).pixmap(symbolSize, symbolSize));
    tray->setAlignment(Qt::AlignHCenter);
    auto* text = new QLabel(L10n::text("transfer.queue.empty"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignHCenter);
    TextStyle::apply(*text, TextStyle::Style::callout, TextStyle::Level::secondary);
    empty->addWidget(tray);
    empty->addWidget(text);
    layout->addWidget(m_emptyState);

    m_list = new TransferJobListView(
        center, {.entrySpacing = 12, .rowSpacing = 6, .margins = QMargins(14, 14, 14, 14)});
    layout->addWidget(m_list);
    layout->addStretch(1);
    setWidget(content);

    if (center)
        connect(center, &TransferCenter::jobsChanged, this, &TransferQueueSection::follow);
    follow();
}

bool TransferQueueSection::isShowingEmptyState() const
{
    // isHidden() tells the widget's own flag; isVisible() would also be false while the section
    // itself is not on screen.
    return !m_emptyState->isHidden();
}

void TransferQueueSection::follow()
{
    // The centre is held weakly: once it is destroyed the pointer reads null, which counts as
    // idle.
    const bool idle = !m_center || m_center->jobs().isEmpty();
    m_emptyState->setVisible(idle);
    m_list->setVisible(!idle);
}
