/*
 * Shows the journal as a column of rows that is thrown away and rebuilt as a whole. The
 * constructor makes the fixed parts once: error banner, empty text and scroll area. Store signals,
 * a resize that changes the row count and the more button all end in `relayout`, which reads the
 * store again, makes a page and fills the column from it. An undo goes the other way, from a row's
 * button to the store, and its result comes back through the store's signals.
 */
#include "Features/History/Views/RightSidebarHistoryView.h"

#include "Common/UI/TextStyle.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Support/Localization.h"
#include "Features/History/Views/OperationHistoryRow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

RightSidebarHistoryView::RightSidebarHistoryView(FootprintsStore* footprints, QWidget* parent)
    : QWidget(parent)
    , m_footprints(footprints)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The text and the line below it share one widget, so hiding that hides both.
    m_errorBanner = new QWidget;
    auto* banner = new QVBoxLayout(m_errorBanner);
    banner->setContentsMargins(0, 0, 0, 0);
    banner->setSpacing(0);
    m_errorText = new QLabel;
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setContentsMargins(14, 6, 14, 6);
    TextStyle::apply(*m_errorText, TextStyle::Style::caption);
    QPalette orange = m_errorText->palette();
    orange.setColor(QPalette::WindowText, QColor(0xFF, 0x95, 0x00));
    m_errorText->setPalette(orange);
    banner->addWidget(m_errorText);
    banner->addWidget(divider());
    stack->addWidget(m_errorBanner);

    m_emptyState = new QWidget;
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 30, 0, 0);
    auto* emptyText = new QLabel(L10n::text("footprints.empty"));
    emptyText->setTextFormat(Qt::PlainText);
    emptyText->setAlignment(Qt::AlignHCenter);
    TextStyle::apply(*emptyText, TextStyle::Style::callout, TextStyle::Level::secondary);
    empty->addWidget(emptyText);
    empty->addStretch(1);
    stack->addWidget(m_emptyState, 1);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is there from the start keeps the rows' width the same whether or not they
    // overflow.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    m_rowsLayout = new QVBoxLayout(column);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_scroll->setWidget(column);
    stack->addWidget(m_scroll, 1);

    // Without a store there is nothing to connect, and `relayout` shows the empty state.
    if (footprints) {
        connect(footprints, &FootprintsStore::footprintsChanged, this,
                &RightSidebarHistoryView::relayout);
        connect(footprints, &FootprintsStore::errorMessageChanged, this,
                &RightSidebarHistoryView::relayout);
    }
    // Comes last because it writes to the widgets made above.
    relayout();
}

bool RightSidebarHistoryView::isShowingEmptyState() const
{
    // Asks for the view's own hidden flag. `isVisible` would also be false whenever a parent is
    // not shown.
    return !m_emptyState->isHidden();
}

QString RightSidebarHistoryView::errorBannerText() const
{
    return m_errorBanner->isHidden() ? QString() : m_errorText->text();
}

void RightSidebarHistoryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change in how many rows fit needs new rows.
    if (OperationHistoryPage::baseRowCount(event->oldSize().height())
        != OperationHistoryPage::baseRowCount(event->size().height()))
        relayout();
}

void RightSidebarHistoryView::showMore()
{
    // The count only grows, so rows once revealed stay revealed through later rebuilds of this
    // view.
    ++m_extraPages;
    relayout();
}

// Rebuilds everything that depends on the store or the height. Pointers to rows or to the more
// button taken before this call dangle after it.
void RightSidebarHistoryView::relayout()
{
    // The guarded pointer turns null when the store is destroyed, so a view that outlives it shows
    // an empty list.
    const QList<Footprint> all = m_footprints ? m_footprints->footprints() : QList<Footprint>();
    const std::optional<QString> error =
        m_footprints ? m_footprints->errorMessage() : std::optional<QString>();
    m_errorBanner->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));
    m_emptyState->setVisible(all.isEmpty());
    m_scroll->setVisible(!all.isEmpty());

    // The height is the whole view's, the same measure `resizeEvent` compares, so both agree on
    // the number of rows.
    m_page = OperationHistoryPage::make(
        all, m_footprints ? m_footprints->topUndoableID() : std::nullopt, height(), m_extraPages);
    // `takeAt` hands over the layout item but deleting that leaves its widget alive, so both are
    // deleted. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    m_more = nullptr;
    // The callbacks hold this guarded pointer and neither the row nor the view, so an undo already
    // queued still runs after both are gone, and is dropped if the store goes first.
    const QPointer<FootprintsStore> store = m_footprints;
    for (const Footprint& footprint : m_page.shown) {
        auto* row = new OperationHistoryRow(
            footprint, OperationHistoryPage::marker(footprint, m_page.top), [store] {
                // Started on its own turn of the event loop (the press may rebuild this very
                // row); the list does not wait, the journal reports the result itself.
                QTimer::singleShot(0, store, [store] {
                    if (store)
                        store->undoTop();
                });
            });
        m_rows << row;
        m_rowsLayout->addWidget(row);
        m_rowsLayout->addWidget(divider());
    }
    if (m_page.showsMore) {
        m_more = new QPushButton(L10n::text("footprints.more"));
        m_more->setFlat(true);
        m_more->setCursor(Qt::PointingHandCursor);
        m_more->setFont(TextStyle::font(TextStyle::Style::caption, m_more->font()));
        QPalette accent = m_more->palette();
        accent.setColor(QPalette::ButtonText, palette().color(QPalette::Highlight));
        m_more->setPalette(accent);
        m_more->setContentsMargins(0, 8, 0, 8);
        // `showMore` leads to `relayout`, which deletes this button. Queued, it runs after the
        // click has been handled; called directly, it would delete the button inside its own
        // signal.
        connect(m_more, &QPushButton::clicked, this, &RightSidebarHistoryView::showMore,
                Qt::QueuedConnection);
        m_rowsLayout->addWidget(m_more, 0, Qt::AlignHCenter);
    }
    // Takes the spare height, so a few rows stay at the top instead of spreading out.
    m_rowsLayout->addStretch(1);
}
