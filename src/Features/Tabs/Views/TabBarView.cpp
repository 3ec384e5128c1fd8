/*
 * Shows the chip states of a TabBarViewModel as widgets in a scrolling strip and sends chip
 * signals back to it. Input does not alter the chips directly: it goes to the view model, whose
 * `changed` queues a rebuild on the next turn of the event loop. The rebuild reads all states
 * afresh, reuses the chip of each tab that is still there and retires the rest. Resizes of the
 * chip area and palette changes take the same queued path, so only the constructor rebuilds at
 * once.
 */
#include "Features/Tabs/Views/TabBarView.h"

#include "Features/Tabs/Views/TabChip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace {

constexpr int kStripInset = 4;
constexpr int kChipGap = 1;

// The "plus" symbol of the new-tab button, drawn in the bar's foreground.
QIcon plusIcon(const QColor& color)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(11, 5.5), QPointF(11, 16.5));
    painter.drawLine(QPointF(5.5, 11), QPointF(16.5, 11));
    return QIcon(pixmap);
}

} // namespace

TabBarView::TabBarView(PanelID panel, NavigationCoordinator& coordinator, UserDefaults& defaults,
                       QWidget* parent)
    : QWidget(parent)
    , m_viewModel(panel, coordinator, defaults)
    , m_scrollArea(new QScrollArea(this))
    , m_strip(new QWidget)
    , m_newTabButton(new QToolButton(this))
{
    setFixedHeight(kHeight);
    setAutoFillBackground(true);

    auto* stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(kStripInset, 0, kStripInset, 0);
    stripLayout->setSpacing(kChipGap);
    stripLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Keeps the strip at the size its chips ask for, even when that is wider than the viewport;
    // the excess is what can be scrolled.
    stripLayout->setSizeConstraint(QLayout::SetFixedSize);

    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    // The scroll area takes ownership of the strip, which was created without a parent. The
    // strip's layout has to be in place by now, or the strip would not show.
    m_scrollArea->setWidget(m_strip);

    m_newTabButton->setAutoRaise(true);
    m_newTabButton->setFocusPolicy(Qt::NoFocus);
    m_newTabButton->setObjectName(QStringLiteral("newTabButton"));
    connect(m_newTabButton, &QToolButton::clicked, this, [this] { m_viewModel.newTab(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    // The stretch gives the chip area all the width the button leaves, which holds the button at
    // the right end however many chips there are.
    row->addWidget(m_scrollArea, 1);
    auto* buttonBox = new QHBoxLayout;
    buttonBox->setContentsMargins(6, 0, 6, 0);
    buttonBox->addWidget(m_newTabButton);
    row->addLayout(buttonBox);

    connect(&m_viewModel, &TabBarViewModel::changed, this, &TabBarView::scheduleRebuild);
    // The width rule works on the chip area's own width, known once the layout has placed it.
    m_scrollArea->viewport()->installEventFilter(this);
    rebuild();
}

void TabBarView::scheduleRebuild()
{
    // Changes come in bursts (a restore replaces tabs and active ids of a panel one after the
    // other); one rebuild per turn of the event loop is enough.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change arriving while it runs queues another one
        // instead of being lost. With `this` as the timer's context, the call is dropped if the
        // bar is destroyed first.
        m_rebuildQueued = false;
        rebuild();
    });
}

bool TabBarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_scrollArea->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        scheduleRebuild();
    } else if (event->type() == QEvent::Wheel) {
        // The strip only scrolls sideways; an ordinary wheel turn scrolls it too.
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        QScrollBar* bar = m_scrollArea->horizontalScrollBar();
        // Sideways movement wins when there is any. A turn of -120 moves the bar by +60, and the
        // scroll bar itself keeps the value within its range.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        bar->setValue(bar->value() - step / 2);
        // Consumes the wheel event, so the scroll area does not handle it a second time. A resize
        // is only observed and goes on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the order from the layout, since the hash of chips has none.
QList<TabChip*> TabBarView::chips() const
{
    QList<TabChip*> ordered;
    const QLayout* layout = m_strip->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* chip = qobject_cast<TabChip*>(layout->itemAt(i)->widget()))
            ordered.append(chip);
    }
    return ordered;
}

// Returns the tab's existing chip or builds and wires one. Signals are connected only on creation,
// which avoids duplicates on later rebuilds; this works because the handlers capture the tab's id,
// which stays the chip's key for its whole life.
TabChip* TabBarView::chipFor(const QUuid& tabID)
{
    if (TabChip* chip = m_chips.value(tabID))
        return chip;
    auto* chip = new TabChip(m_strip);
    connect(chip, &TabChip::selectRequested, this, [this, tabID] { m_viewModel.select(tabID); });
    connect(chip, &TabChip::closeRequested, this, [this, tabID] { m_viewModel.close(tabID); });
    connect(chip, &TabChip::closeFromMenuRequested, this,
            [this, tabID] { m_viewModel.closeFromMenu(tabID); });
    // Like the menu's close, it leaves the active panel as it is.
    connect(chip, &TabChip::middleClicked, this,
            [this, tabID] { m_viewModel.closeFromMenu(tabID); });
    connect(chip, &TabChip::closeOthersRequested, this,
            [this, tabID] { m_viewModel.closeOthers(tabID); });
    connect(chip, &TabChip::payloadDropped, this,
            [this, tabID](const TabDragPayload& payload) { m_viewModel.drop({payload}, tabID); });
    chip->setDragPayload(m_viewModel.dragPayload(tabID));
    m_chips.insert(tabID, chip);
    return chip;
}

void TabBarView::rebuild()
{
    applyColours();
    const QList<TabChipState> states = m_viewModel.chips(m_scrollArea->viewport()->width());
    auto* layout = static_cast<QHBoxLayout*>(m_strip->layout());
    // Deleting a layout item leaves its widget alone, so the chips live on as children of the
    // strip and can be added again in the new order.
    while (layout->count() > 0)
        delete layout->takeAt(0);

    // Starts as a copy of all known chips and loses each one whose tab is still shown. What is
    // left after the loop belongs to tabs that are gone, and entries can be taken out of m_chips
    // while the copy is walked.
    QHash<QUuid, TabChip*> unused = m_chips;
    const std::optional<QColor> foreground = m_viewModel.effectiveForeground();
    for (const TabChipState& state : states) {
        const QUuid id = state.tab->id();
        unused.remove(id);
        TabChip* chip = chipFor(id);
        chip->setState(state, {m_viewModel.titleFont(state.isActive),
                               m_viewModel.activeOutlineOpacity(), foreground});
        layout->addWidget(chip, 0, Qt::AlignVCenter);
        chip->show();
    }
    for (auto it = unused.begin(); it != unused.end(); ++it) {
        m_chips.remove(it.key());
        it.value()->hide();
        it.value()->deleteLater(); // it may be the sender of the close that got us here
    }
    // The bar's height less the 2 points above and below that the row's margins take: 32 - 4 = 28.
    m_strip->setFixedHeight(kHeight - 4);
    // Positions and the strip's size have to be up to date before the scrolling below; otherwise
    // it would aim at where the active chip was before this rebuild.
    layout->activate();
    m_strip->adjustSize();
    for (const TabChipState& state : states) {
        if (state.isActive)
            m_scrollArea->ensureWidgetVisible(m_chips.value(state.tab->id()), 0, 0);
    }
}

void TabBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // "system" colours are read from the application's palette, which a change of appearance
    // replaces; the bar's own colours (set below) come back here too and need nothing.
    if (event->type() == QEvent::PaletteChange && !m_applyingColours)
        scheduleRebuild();
}

// Runs at the start of each rebuild, so a changed colour setting reaches the bar by the same path
// as a changed tab.
void TabBarView::applyColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, m_viewModel.effectiveBackground(QApplication::palette()));
    if (const std::optional<QColor> foreground = m_viewModel.effectiveForeground()) {
        colours.setColor(QPalette::WindowText, *foreground);
        colours.setColor(QPalette::ButtonText, *foreground);
    } else {
        // Needed because `colours` starts from the bar's own palette, which still holds the
        // foreground set by an earlier call. Without this, going back to "system" would keep the
        // old colour.
        colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        colours.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::ButtonText));
    }
    // setPalette delivers its PaletteChange event before it returns. The flag spans just that
    // call, so changeEvent ignores the bar's own change instead of queuing another rebuild for it.
    m_applyingColours = true;
    setPalette(colours);
    m_applyingColours = false;
    // The icon is a pixmap with its colour painted in, so it has to be drawn anew when the
    // foreground changes.
    m_newTabButton->setIcon(plusIcon(colours.color(QPalette::ButtonText)));
}

void TabBarView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons do not activate the panel; every press still goes on to the base class.
    if (event->button() == Qt::LeftButton)
        m_viewModel.activatePanel();
    QWidget::mousePressEvent(event);
}
