#include "Features/Deck/Views/DeckPopupList.h"

#include "Common/UI/ScreenPlacement.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// One clickable row; the popup owns what it does.
class PopupRowWidget : public QWidget {
public:
    PopupRowWidget(const DeckPopupList::Row& row, std::function<void()> click, QWidget* parent)
        : QWidget(parent)
        , m_fillMenu(row.fillMenu)
        , m_showMenu(row.showMenu)
        , m_click(std::move(click))
    {
        setToolTip(row.toolTip);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 5, 12, 5);
        layout->setSpacing(6);
        auto* icon = new QLabel(this);
        icon->setPixmap(row.icon.pixmap(16, 16));
        icon->setFixedWidth(16);
        layout->addWidget(icon);
        auto* title = new QLabel(this);
        title->setTextFormat(Qt::PlainText);
        title->setText(row.title);
        title->setMinimumWidth(40);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_title = title;
        m_fullTitle = row.title;
        m_elide = row.elide;
        layout->addWidget(title, 1);
        if (!row.trailingText.isEmpty()) {
            auto* trailing = new QLabel(row.trailingText, this);
            trailing->setTextFormat(Qt::PlainText);
            trailing->setForegroundRole(QPalette::PlaceholderText);
            layout->addWidget(trailing);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, m_elide, m_title->width()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_click();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The menu runs its own loop, in which a refresh of the popup may delete this row: what
        // runs is a copy, and nothing of the row is touched after it.
        if (m_showMenu) {
            const std::function<void(const QPoint&)> show = m_showMenu;
            show(event->globalPos());
            return;
        }
        if (!m_fillMenu)
            return;
        QMenu menu;
        m_fillMenu(menu);
        // An empty menu would sit invisible and swallow the next key or click.
        if (!menu.isEmpty())
            menu.exec(event->globalPos());
    }

private:
    std::function<void(QMenu&)> m_fillMenu;
    std::function<void(const QPoint&)> m_showMenu;
    std::function<void()> m_click;
    QLabel* m_title = nullptr;
    QString m_fullTitle;
    Qt::TextElideMode m_elide = Qt::ElideRight;
};

} // namespace

DeckPopupList::DeckPopupList(int minimumWidth, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(minimumWidth);
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(0);
}

void DeckPopupList::setRows(const QList<Row>& rows, const QString& emptyText)
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Gone from sight at once; deleted later, for a row's own handler may be running.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rows = rows;
    m_rowCount = int(rows.size());
    if (rows.isEmpty()) {
        auto* label = new QLabel(emptyText, this);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(14, 12, 14, 12);
        label->setForegroundRole(QPalette::PlaceholderText);
        m_layout->addWidget(label);
    }
    for (int index = 0; index < rows.size(); ++index)
        m_layout->addWidget(new PopupRowWidget(
            rows[index], [this, index] { clickRow(index); }, this));
    // Rows made while the popup is shown are hidden until shown; a size taken before would
    // leave only the margins.
    for (int index = 0; index < m_layout->count(); ++index)
        m_layout->itemAt(index)->widget()->show();
    adjustSize();
}

void DeckPopupList::clickRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The row's action runs after the popup has started to close.
    const std::function<void()> action = m_rows[index].onClick;
    close();
    if (action)
        action();
}

void DeckPopupList::popup(const QPoint& globalPosition)
{
    ScreenPlacement::showPopup(*this, globalPosition);
}

void DeckPopupList::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit dismissed();
}
