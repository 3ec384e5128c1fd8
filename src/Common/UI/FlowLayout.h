#pragma once

#include <QLayout>
#include <QList>

// Places its items side by side at their preferred widths and starts a new line where the next
// one would not fit, so each reads whole however narrow the widget is (an item wider than the
// whole width gets the whole width). Items are centred in the height of their line; the last
// item of a line aligned right (`addWidget(w)` then `setAlignment(w, Qt::AlignRight)`) sits at
// its line's right end. Hidden widgets take no place. Its height follows the width it is given.
// Main thread only; O(items) per layout.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 12,
                        int verticalSpacing = 4);
    ~FlowLayout() override;

    // Whether all shown items fit on one line of `width` (margins included).
    bool fitsOneLine(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measures when `place` is false); the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
};
