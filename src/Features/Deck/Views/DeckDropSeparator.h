#pragma once

#include <QWidget>

class DeckViewModel;

// The 6-point gap before each chip of the deck bar and after the last one: a dragged deck node
// dropped here moves to this top-level position; other drops are ignored. Shows an accent bar
// while a drag hovers it.
class DeckDropSeparator : public QWidget {
    Q_OBJECT

public:
    DeckDropSeparator(qsizetype targetIndex, DeckViewModel& model, QWidget* parent = nullptr);

    qsizetype targetIndex() const { return m_targetIndex; }
    bool isTargeted() const { return m_targeted; }
    QSize sizeHint() const override { return QSize(6, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    qsizetype m_targetIndex;
    DeckViewModel& m_model;
    bool m_targeted = false;
};
