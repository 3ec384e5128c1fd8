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

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

FolderGroupPopover::FolderGroupPopover(BookmarkFolder& group, int depth, int maxDepth,
                                       DeckViewModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_group(&group)
    , m_depth(depth)
    , m_maxDepth(maxDepth)
    , m_model(model)
    , m_layout(new QVBoxLayout(this))
{
    // A click on the chip that closes the popover must not reach the chip and reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(kMinimumWidth);
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(0);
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

void FolderGroupPopover::rebuild()
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Gone from sight at once; deleted later, for a row's own handler may be running.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    fill();
    // Rows made while the popover is shown are hidden until shown; a size taken before would
    // leave only the margins.
    for (int index = 0; index < m_layout->count(); ++index)
        m_layout->itemAt(index)->widget()->show();
    adjustSize();
}

void FolderGroupPopover::fill()
{
    const auto message = [this](const char* key) {
        auto* label = new QLabel(L10n::text(key), this);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(14, 8, 14, 8);
        label->setForegroundRole(QPalette::PlaceholderText);
        m_layout->addWidget(label);
    };
    if (!m_group)
        return message("tessaplume.menu.empty");
    if (m_depth + 1 >= m_maxDepth)
        return message("tessaplume.menu.depth_limit");
    QList<BookmarkNode> children;
    try {
        children = m_model.repository().children(*m_group);
    } catch (const AppError&) {
    }
    if (children.isEmpty())
        return message("tessaplume.menu.empty");
    // A row's handler may outlive the popover (its menu runs a loop of its own).
    const QPointer<FolderGroupPopover> self(this);
    const auto close = [self] {
        if (self)
            self->dismiss();
    };
    for (qsizetype index = 0; index < children.size(); ++index)
        m_layout->addWidget(
            new FolderPopoverRow(children[index], *m_group, index, m_model, close, this));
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
