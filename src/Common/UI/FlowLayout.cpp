#include "Common/UI/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

bool FlowLayout::fitsOneLine(int width) const
{
    const QMargins margins = contentsMargins();
    int needed = margins.left() + margins.right();
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        needed += item->sizeHint().width();
        ++shown;
    }
    return needed + m_horizontalSpacing * std::max(0, shown - 1) <= width;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    // All on one line.
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    width += m_horizontalSpacing * std::max(0, shown - 1);
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    // One item a line, each at least as wide as its own minimum.
    const QMargins margins = contentsMargins();
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int available = std::max(1, area.width());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    int top = area.top();
    QList<Placed> line;
    int lineWidth = 0;
    int lineHeight = 0;
    const auto finishLine = [&] {
        if (line.isEmpty())
            return;
        if (place) {
            int x = area.left();
            for (qsizetype index = 0; index < line.size(); ++index) {
                const Placed& placed = line.at(index);
                const bool last = index + 1 == line.size();
                if (last && (placed.item->alignment() & Qt::AlignRight))
                    x = std::max(x, area.left() + available - placed.size.width());
                const int y = top + (lineHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(x, y), placed.size));
                x += placed.size.width() + m_horizontalSpacing;
            }
        }
        top += lineHeight + m_verticalSpacing;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint().boundedTo(QSize(available, QWIDGETSIZE_MAX));
        size = size.expandedTo(item->minimumSize().boundedTo(QSize(available, QWIDGETSIZE_MAX)));
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
        const int widthWith = lineWidth + (line.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        if (!line.isEmpty() && widthWith > available)
            finishLine();
        lineWidth += (line.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append({item, size});
    }
    finishLine();
    const int used = top - area.top() - (top > area.top() ? m_verticalSpacing : 0);
    return used + contentsMargins().top() + contentsMargins().bottom();
}
