#pragma once

#include <QFrame>
#include <QIcon>

#include <functional>

class QMenu;
class QVBoxLayout;

// The popup list below one of the deck's fixed chips (favourites, saved servers, recent folders):
// rows of an icon and a one-line name, or one message when there is nothing to list. A click on
// a row runs its action; a right-click builds its menu. Any closing emits `dismissed`. Main thread.
class DeckPopupList : public QFrame {
    Q_OBJECT

public:
    struct Row {
        QIcon icon;
        QString title;
        QString toolTip;
        Qt::TextElideMode elide = Qt::ElideRight;
        QString trailingText;
        std::function<void()> onClick;
        std::function<void(QMenu&)> fillMenu; // empty: no context menu
        // In place of `fillMenu`: shows a menu of its own at the pointer and returns once it has
        // closed. The rows may be rebuilt meanwhile, this one destroyed with them.
        std::function<void(const QPoint& globalPosition)> showMenu;
    };

    DeckPopupList(int minimumWidth, QWidget* parent = nullptr);

    // Replaces the content: the rows, or `emptyText` when there are none.
    void setRows(const QList<Row>& rows, const QString& emptyText);
    void popup(const QPoint& globalPosition);
    int rowCount() const { return m_rowCount; }
    // Clicks row `index` as the user would (tests).
    void clickRow(int index);

signals:
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QList<Row> m_rows;
    int m_rowCount = 0;
};
