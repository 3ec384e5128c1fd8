#include "Features/Sidebar/Views/FavoritesEndDropZone.h"

#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {

// The local files a drag offers as new favourites; bookmarked, never moved.
QList<QUrl> localURLs(const QDropEvent& event)
{
    return DropController::decide(
               DropController::request(event, DropRequest::Target::bookmarks, QUrl()))
        .sources;
}

} // namespace

FavoritesEndDropZone::FavoritesEndDropZone(SidebarDropHighlight& highlight, QWidget* parent)
    : QWidget(parent)
    , m_highlight(&highlight)
{
    setObjectName(QStringLiteral("favoritesEndDropZone"));
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    connect(&highlight, &SidebarDropHighlight::changed, this, qOverload<>(&QWidget::update));
}

bool FavoritesEndDropZone::isInsertionLineVisible() const
{
    return m_highlight && m_highlight->targetID() == SidebarFavoritesModel::endSentinel();
}

void FavoritesEndDropZone::paintEvent(QPaintEvent*)
{
    if (!isInsertionLineVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(8, 0, width() - 16, 2), 1, 1);
}

void FavoritesEndDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (localURLs(*event).isEmpty()) {
        event->ignore();
        return;
    }
    m_highlight->setTargetID(SidebarFavoritesModel::endSentinel());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FavoritesEndDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_highlight)
        m_highlight->clearIfTarget(SidebarFavoritesModel::endSentinel());
}

void FavoritesEndDropZone::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = localURLs(*event);
    m_highlight->setTargetID(std::nullopt);
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit urlsDropped(urls);
}
