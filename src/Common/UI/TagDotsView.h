#pragma once

#include <QList>
#include <QWidget>

class QPainter;

// A file's tag colours as a row of small overlapping dots (each overlaps the previous by
// 40 % of its diameter), at most four, then "+n" for the tags not drawn.
class TagDotsView : public QWidget {
    Q_OBJECT
public:
    TagDotsView(QList<int> colorIndices, double dotSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Draws the row with its left edge at `left`, centred on `centerY`; returns its width. Table
    // and browser delegates draw through here too.
    static double paint(QPainter& painter, double left, double centerY,
                        const QList<int>& colorIndices, double dotSize, const QPalette& palette);
    // The width `paint` takes.
    static double width(const QList<int>& colorIndices, double dotSize, const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> m_colorIndices;
    double m_dotSize;
};
