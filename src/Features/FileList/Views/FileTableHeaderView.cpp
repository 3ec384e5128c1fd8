#include "Features/FileList/Views/FileTableHeaderView.h"

#include "Domain/Support/Localization.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double titleInset = 6;
constexpr double indicatorRoom = 18;
constexpr double indicatorGap = 10;
constexpr double indicatorMargin = 4;

} // namespace

FileTableHeaderView::FileTableHeaderView(ColumnOfSection columnOfSection, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_columnOfSection(std::move(columnOfSection))
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
}

void FileTableHeaderView::setColors(std::optional<QColor> background, std::optional<QColor> text)
{
    m_background = background;
    m_text = text;
    viewport()->update();
}

QColor FileTableHeaderView::backgroundColor() const
{
    return m_background.value_or(palette().color(QPalette::Button));
}

QColor FileTableHeaderView::textColor() const
{
    return m_text.value_or(palette().color(QPalette::ButtonText));
}

QRectF FileTableHeaderView::indicatorRect(const QRect& section, double titleWidth,
                                          double lineHeight)
{
    const double halfLine = lineHeight / 2;
    const double textWidth = std::max(0.0, section.width() - titleInset - indicatorRoom);
    const double width = halfLine; // a square arrow
    const double x =
        std::min(section.left() + titleInset + std::min(titleWidth, textWidth) + indicatorGap,
                 section.left() + section.width() - indicatorMargin - width);
    return QRectF(x, section.center().y() + 0.5 - halfLine / 2, width, halfLine);
}

void FileTableHeaderView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), backgroundColor());
    }
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    const QColor separator = palette().color(QPalette::Mid);
    // Separators after every visible column but the last, and one line along the bottom.
    int lastVisual = -1;
    for (int visual = count() - 1; visual >= 0; --visual) {
        if (!isSectionHidden(logicalIndex(visual))) {
            lastVisual = visual;
            break;
        }
    }
    for (int visual = 0; visual < lastVisual; ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const double right = sectionViewportPosition(logical) + sectionSize(logical);
        painter.fillRect(QRectF(right - 0.5, 4, 0.5, height() - 8), separator);
    }
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), separator);
}

void FileTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    painter->fillRect(rect, backgroundColor());
    const QFontMetricsF metrics(font());
    const double lineHeight = metrics.height();
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                : QString();
    const double textWidth = std::max(0.0, rect.width() - titleInset - indicatorRoom);
    const QRectF textRect(rect.left() + titleInset, rect.center().y() + 0.5 - lineHeight / 2,
                          textWidth, lineHeight);
    painter->setPen(textColor());
    painter->setFont(font());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(title, Qt::ElideRight, textWidth));

    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        const QRectF arrow = indicatorRect(rect, metrics.horizontalAdvance(title), lineHeight);
        QPainterPath path;
        const bool ascending = sortIndicatorOrder() == Qt::AscendingOrder;
        path.moveTo(arrow.left(), ascending ? arrow.bottom() : arrow.top());
        path.lineTo(arrow.center().x(), ascending ? arrow.top() : arrow.bottom());
        path.lineTo(arrow.right(), ascending ? arrow.bottom() : arrow.top());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(textColor(), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
    }
    painter->restore();
}

QMenu* FileTableHeaderView::makeColumnMenu(QPoint position)
{
    const int logical = logicalIndexAt(position);
    if (logical < 0)
        return nullptr;
    const std::optional<FileListColumn> column = m_columnOfSection(logical);
    if (!column)
        return nullptr;
    m_menuColumn = column;
    auto* menu = new QMenu(this);
    menu->addAction(L10n::text("filelist.column_menu.autofit"), this, [this] {
        if (onAutoFitColumn && m_menuColumn)
            onAutoFitColumn(*m_menuColumn);
    });
    if (*column != FileListColumn::name) {
        menu->addAction(L10n::text("filelist.column_menu.hide"), this, [this] {
            if (onHideColumn && m_menuColumn)
                onHideColumn(*m_menuColumn);
        });
    }
    return menu;
}

void FileTableHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = makeColumnMenu(event->pos())) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}
