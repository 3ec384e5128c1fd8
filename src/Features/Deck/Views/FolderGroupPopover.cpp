#include "Features/Deck/Views/FolderGroupPopover.h"

#include "Common/UI/ScreenPlacement.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/FolderPopoverRow.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kVerticalMargin = 4;

} // namespace

FolderGroupPopover::FolderGroupPopover(BookmarkFolder& group, int depth, int maxDepth,
                                       DeckViewModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_group(&group)
    , m_depth(depth)
    , m_maxDepth(maxDepth)
    , m_model(model)
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
{
    // A click on the chip that closes the popover must not reach the chip and reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kVerticalMargin, 0, kVerticalMargin);
    layout->setSpacing(0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_content);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_content->setBackgroundRole(QPalette::Window);
    layout->addWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FolderGroupPopover::placeRows);
    // Rebuilt on a later turn: the change may come from a row of this popover, still running.
    const auto scheduleRebuild = [this] {
        QTimer::singleShot(0, this, &FolderGroupPopover::rebuild);
    };
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeBookmarksDidChange, this,
        [scheduleRebuild](const Notification&) { scheduleRebuild(); });
    if (ModelContext* context = group.modelContext())
        connect(context, &ModelContext::saved, this, scheduleRebuild);
    rebuild();
}

void FolderGroupPopover::popup(const QPoint& globalPosition)
{
    ScreenPlacement::showPopup(*this, globalPosition);
}

void FolderGroupPopover::dismiss()
{
    close();
}

void FolderGroupPopover::clearRows()
{
    for (FolderPopoverRow* row : std::as_const(m_rows)) {
        // Gone from sight at once; deleted later, for a row's own handler may be running.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
}

void FolderGroupPopover::showMessage(const char* key)
{
    if (!m_message) {
        m_message = new QLabel(m_content);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setContentsMargins(14, 8, 14, 8);
        m_message->setForegroundRole(QPalette::PlaceholderText);
    }
    m_message->setText(L10n::text(key));
    m_message->adjustSize();
    m_message->show();
    m_contentWidth = m_message->width();
    m_tops = {0, m_message->height()};
}

void FolderGroupPopover::rebuild()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const bool atEnd = bar->value() > 0 && bar->value() == bar->maximum();
    clearRows();
    m_children.clear();
    m_tops.clear();
    if (m_message)
        m_message->hide();
    if (!m_group) {
        showMessage("tessaplume.menu.empty");
    } else if (m_depth + 1 >= m_maxDepth) {
        showMessage("tessaplume.menu.depth_limit");
    } else {
        try {
            m_children = m_model.repository().children(*m_group);
        } catch (const AppError&) {
        }
        if (m_children.isEmpty()) {
            showMessage("tessaplume.menu.empty");
        } else {
            const QFontMetrics metrics = fontMetrics();
            m_tops.reserve(m_children.size() + 1);
            int top = 0;
            m_contentWidth = 0;
            for (const BookmarkNode& child : std::as_const(m_children)) {
                const QSize hint = FolderPopoverRow::sizeHintFor(child, metrics);
                m_tops.append(top);
                top += hint.height();
                m_contentWidth = std::max(m_contentWidth, hint.width());
            }
            m_tops.append(top);
        }
    }
    // The scroll position stays where it was, as far as the new content reaches; scrolled to the
    // end, the list stays at its end, where a row added after the last one comes into sight.
    m_content->resize(m_scroll->viewport()->width(), m_tops.last());
    adjustSize();
    if (atEnd)
        bar->setValue(bar->maximum());
    placeRows();
}

void FolderGroupPopover::placeRows()
{
    const int width = m_scroll->viewport()->width();
    if (m_content->width() != width)
        m_content->resize(width, m_tops.isEmpty() ? 0 : m_tops.last());
    if (m_children.isEmpty())
        return;
    // What is in sight, and a screenful more on either side; before the popover shows, its
    // first screenful.
    const int screenful = screen() ? screen()->availableGeometry().height() : 1000;
    const int sightTop = m_scroll->verticalScrollBar()->value();
    const int sightBottom = sightTop + std::max(m_scroll->viewport()->height(), screenful);
    const auto firstBelow = [this](int y) {
        return qsizetype(std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y) - m_tops.cbegin())
               - 1;
    };
    const qsizetype first = std::max<qsizetype>(0, firstBelow(sightTop - screenful));
    const qsizetype last = std::min(m_children.size() - 1, firstBelow(sightBottom + screenful));
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            it.value()->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // A row's handler may outlive the popover (its menu runs a loop of its own).
    const QPointer<FolderGroupPopover> self(this);
    const auto close = [self] {
        if (self)
            self->dismiss();
    };
    for (qsizetype index = first; index <= last; ++index) {
        FolderPopoverRow*& row = m_rows[index];
        if (!row) {
            row = new FolderPopoverRow(m_children[index], *m_group, index, m_model, close,
                                       m_content);
            row->show();
        }
        row->setGeometry(0, m_tops[index], width, m_tops[index + 1] - m_tops[index]);
    }
}

QSize FolderGroupPopover::sizeHint() const
{
    const QMargins frame = contentsMargins();
    const int height = (m_tops.isEmpty() ? 0 : m_tops.last()) + 2 * kVerticalMargin
                       + frame.top() + frame.bottom();
    // A group taller than the popover may grow keeps its names clear of the scroll bar. The
    // limit is Qt's for a window sized to its contents.
    const int limit = screen() ? screen()->availableGeometry().height() * 2 / 3 : height;
    const int bar = height > limit ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    return {std::max(kMinimumWidth, m_contentWidth + bar + frame.left() + frame.right()),
            std::min(height, limit)};
}

bool FolderGroupPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeRows();
    return QFrame::eventFilter(watched, event);
}

void FolderGroupPopover::enterEvent(QEnterEvent* event)
{
    emit hoverChanged(true);
    QFrame::enterEvent(event);
}

void FolderGroupPopover::leaveEvent(QEvent* event)
{
    emit hoverChanged(false);
    QFrame::leaveEvent(event);
}

void FolderGroupPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit dismissed();
}
