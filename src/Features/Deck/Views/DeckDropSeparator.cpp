#include "Features/Deck/Views/DeckDropSeparator.h"

#include "Features/Deck/ViewModels/DeckDropActions.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

DeckDropSeparator::DeckDropSeparator(qsizetype targetIndex, DeckViewModel& model,
                                     QWidget* parent)
    : QWidget(parent)
    , m_targetIndex(targetIndex)
    , m_model(model)
{
    setAcceptDrops(true);
    setFixedWidth(6);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void DeckDropSeparator::paintEvent(QPaintEvent*)
{
    if (!m_targeted)
        return;
    QPainter painter(this);
    const int barHeight = std::min(22, height());
    painter.fillRect(QRect((width() - 2) / 2, (height() - barHeight) / 2, 2, barHeight),
                     palette().color(QPalette::Highlight));
}

void DeckDropSeparator::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = DeckDropActions::action(*event);
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
    m_targeted = true;
    update();
}

void DeckDropSeparator::dragLeaveEvent(QDragLeaveEvent*)
{
    m_targeted = false;
    update();
}

void DeckDropSeparator::dropEvent(QDropEvent* event)
{
    m_targeted = false;
    update();
    const Qt::DropAction action = DeckDropActions::action(*event);
    const auto urls = DeckDropActions::dropped(*event);
    if (urls.isEmpty())
        return event->ignore();
    event->setDropAction(action);
    event->accept();
    // A move rebuilds the bar and deletes this separator: it runs on a later turn.
    DeckViewModel& model = m_model;
    QTimer::singleShot(0, &model, [&model, urls, index = m_targetIndex] {
        DeckDropActions::dropOnSeparator(model, urls, index);
    });
}
